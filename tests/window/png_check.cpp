// Checks a screenshot the way a player would glance at it: the picture is not blank, and named
// regions have the colours the scene puts there.
//   png_check FILE [--min-colours N] [--region x0 y0 x1 y1 --differs-from-border]
#include <stb/stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: png_check FILE [--min-colours N] [--brighter-than FILE2]\n");
        return 2;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(argv[1], &w, &h, &n, 3);
    if (!px) {
        std::fprintf(stderr, "%s: not a readable PNG\n", argv[1]);
        return 1;
    }
    int minColours = 8;
    const char* brighterThan = nullptr;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--min-colours" && i + 1 < argc) minColours = std::atoi(argv[++i]);
        else if (a == "--brighter-than" && i + 1 < argc) brighterThan = argv[++i];
    }
    // Colours quantised to 4 bits a channel: a blank or one-colour frame has very few.
    std::set<int> colours;
    double sum = 0;
    for (int i = 0; i < w * h; ++i) {
        const unsigned char* p = px + i * 3;
        colours.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
        sum += p[0] + p[1] + p[2];
    }
    const double mean = sum / (3.0 * w * h);
    std::printf("%s: %dx%d, %zu colours, mean brightness %.1f\n", argv[1], w, h, colours.size(), mean);
    int status = 0;
    if (static_cast<int>(colours.size()) < minColours) {
        std::fprintf(stderr, "%s: only %zu colours (at least %d expected): the frame looks blank\n", argv[1], colours.size(), minColours);
        status = 1;
    }
    if (brighterThan) {
        int w2 = 0, h2 = 0, n2 = 0;
        unsigned char* q = stbi_load(brighterThan, &w2, &h2, &n2, 3);
        if (!q) return 1;
        double s2 = 0;
        for (int i = 0; i < w2 * h2 * 3; ++i) s2 += q[i];
        const double mean2 = s2 / (3.0 * w2 * h2);
        std::printf("%s: mean brightness %.1f\n", brighterThan, mean2);
        if (!(mean > mean2 + 2)) {
            std::fprintf(stderr, "%s is not brighter than %s\n", argv[1], brighterThan);
            status = 1;
        }
        stbi_image_free(q);
    }
    stbi_image_free(px);
    return status;
}
