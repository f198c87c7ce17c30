// Checks a screenshot the way a player would glance at it: the picture is not blank, and named
// regions have the colours the scene puts there.
//   png_check FILE [--min-colours N] [--brighter-than FILE2]
//             [--region X0 Y0 X1 Y1 RRGGBB]...      most of the region is that colour
//             [--differs-from FILE2 X0 Y0 X1 Y1]... the region has changed from FILE2's
//             [--has X0 Y0 X1 Y1 RRGGBB N]...      at least N pixels of the region are that colour
//             [--lacks X0 Y0 X1 Y1 RRGGBB N]...    at most N pixels of the region are that colour
// Regions are in the picture's pixels, origin upper left, X1 and Y1 excluded.
#include <stb/stb_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Share of a region's pixels that must match its colour, and how far a channel may stray
// (antialiased edges and glyphs inside a region are allowed for).
constexpr double kRegionShare = 0.9;
constexpr int kColourTolerance = 40;
// Share of a region's pixels that must have changed, and by how much in some channel.
constexpr double kChangedShare = 0.1;
constexpr int kChangeThreshold = 48;

struct Picture {
    int w = 0, h = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> px{nullptr, stbi_image_free};
    const unsigned char* at(int x, int y) const {
        return px.get() + (static_cast<std::size_t>(y) * w + x) * 3;
    }
};

bool Load(const char* file, Picture& p) {
    int n = 0;
    p.px.reset(stbi_load(file, &p.w, &p.h, &n, 3));
    if (!p.px) std::fprintf(stderr, "%s: not a readable PNG\n", file);
    return p.px != nullptr;
}

struct Region {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::string text() const {
        return std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1) + " " +
               std::to_string(y1);
    }
};

bool ParseInt(const char* s, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (end == s || *end != '\0' || v < 0 || v > 1 << 20) return false;
    out = static_cast<int>(v);
    return true;
}

// Four numbers from argv[i + 1...]; false (with a line naming what is wrong) when they are not.
bool ParseRegion(char** argv, int argc, int& i, Region& r, std::string& why) {
    if (i + 4 >= argc) {
        why = "needs X0 Y0 X1 Y1";
        return false;
    }
    int* v[] = {&r.x0, &r.y0, &r.x1, &r.y1};
    for (int* p : v)
        if (!ParseInt(argv[++i], *p)) {
            why = std::string("\"") + argv[i] + "\" is not a pixel coordinate";
            return false;
        }
    if (r.x1 <= r.x0 || r.y1 <= r.y0) {
        why = "region " + r.text() + " is empty";
        return false;
    }
    return true;
}

bool Inside(const Region& r, const Picture& p, const char* file) {
    if (r.x1 > p.w || r.y1 > p.h) {
        std::fprintf(stderr, "%s: region %s is outside the %dx%d picture\n", file, r.text().c_str(),
                     p.w, p.h);
        return false;
    }
    return true;
}

struct ColourCheck {
    Region r;
    int rgb[3];
    std::string name;
    long atLeast = -1;  // -1: most of the region; else this many pixels
    long atMost = -1;   // -1: no upper bound; else no more than this many pixels
};

// A colour RRGGBB from argv[++i] into c; false with the reason.
bool ParseColour(char** argv, int argc, int& i, ColourCheck& c, std::string& why) {
    if (i + 1 >= argc) {
        why = "region " + c.r.text() + " needs a colour RRGGBB";
        return false;
    }
    c.name = argv[++i];
    if (c.name.size() != 6 || !std::all_of(c.name.begin(), c.name.end(), [](unsigned char ch) {
            return std::isxdigit(ch) != 0;
        })) {
        why = "\"" + c.name + "\" is not a colour RRGGBB";
        return false;
    }
    const unsigned long v = std::strtoul(c.name.c_str(), nullptr, 16);
    c.rgb[0] = static_cast<int>(v >> 16 & 255), c.rgb[1] = static_cast<int>(v >> 8 & 255),
    c.rgb[2] = static_cast<int>(v & 255);
    return true;
}
struct ChangeCheck {
    Region r;
    std::string other;
};

int Usage(const std::string& why) {
    std::fprintf(
        stderr,
        "png_check: %s\nusage: png_check FILE [--min-colours N] [--brighter-than FILE2]\n"
        "                 [--region X0 Y0 X1 Y1 RRGGBB]... [--differs-from FILE2 X0 Y0 X1 Y1]...\n"
        "                 [--has X0 Y0 X1 Y1 RRGGBB N]... [--lacks X0 Y0 X1 Y1 RRGGBB N]...\n",
        why.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage("no file to check");
    int minColours = 8;
    const char* brighterThan = nullptr;
    std::vector<ColourCheck> colourChecks;
    std::vector<ChangeCheck> changeChecks;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        std::string why;
        if (a == "--min-colours" && i + 1 < argc) {
            if (!ParseInt(argv[++i], minColours))
                return Usage(std::string("--min-colours: \"") + argv[i] + "\" is not a count");
        } else if (a == "--brighter-than" && i + 1 < argc) {
            brighterThan = argv[++i];
        } else if (a == "--region" || a == "--has" || a == "--lacks") {
            ColourCheck c;
            if (!ParseRegion(argv, argc, i, c.r, why) || !ParseColour(argv, argc, i, c, why))
                return Usage(a + " " + why);
            if (a != "--region") {
                int n = 0;
                if (i + 1 >= argc || !ParseInt(argv[++i], n))
                    return Usage(a + " " + c.r.text() + " " + c.name + " needs a pixel count");
                (a == "--has" ? c.atLeast : c.atMost) = n;
            }
            colourChecks.push_back(c);
        } else if (a == "--differs-from" && i + 1 < argc) {
            ChangeCheck c;
            c.other = argv[++i];
            if (!ParseRegion(argv, argc, i, c.r, why)) return Usage("--differs-from " + why);
            changeChecks.push_back(c);
        } else {
            return Usage("unknown or incomplete option " + a);
        }
    }

    Picture pic;
    if (!Load(argv[1], pic)) return 1;
    const int w = pic.w, h = pic.h;
    // Colours quantised to 4 bits a channel: a blank or one-colour frame has very few.
    std::set<int> colours;
    double sum = 0;
    for (int i = 0; i < w * h; ++i) {
        const unsigned char* p = pic.px.get() + i * 3;
        colours.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
        sum += p[0] + p[1] + p[2];
    }
    const double mean = sum / (3.0 * w * h);
    std::printf("%s: %dx%d, %zu colours, mean brightness %.1f\n", argv[1], w, h, colours.size(),
                mean);
    int status = 0;
    if (static_cast<int>(colours.size()) < minColours) {
        std::fprintf(stderr, "%s: only %zu colours (at least %d expected): the frame looks blank\n",
                     argv[1], colours.size(), minColours);
        status = 1;
    }
    if (brighterThan) {
        Picture q;
        if (!Load(brighterThan, q)) return 1;
        double s2 = 0;
        for (int i = 0; i < q.w * q.h * 3; ++i) s2 += q.px.get()[i];
        const double mean2 = s2 / (3.0 * q.w * q.h);
        std::printf("%s: mean brightness %.1f\n", brighterThan, mean2);
        if (!(mean > mean2 + 2)) {
            std::fprintf(stderr, "%s is not brighter than %s\n", argv[1], brighterThan);
            status = 1;
        }
    }
    for (const ColourCheck& c : colourChecks) {
        if (!Inside(c.r, pic, argv[1])) {
            status = 1;
            continue;
        }
        long matching = 0, total = 0;
        double m[3] = {0, 0, 0};
        for (int y = c.r.y0; y < c.r.y1; ++y)
            for (int x = c.r.x0; x < c.r.x1; ++x, ++total) {
                const unsigned char* p = pic.at(x, y);
                bool near = true;
                for (int k = 0; k < 3; ++k) {
                    m[k] += p[k];
                    near = near && std::abs(p[k] - c.rgb[k]) <= kColourTolerance;
                }
                matching += near;
            }
        const double share = static_cast<double>(matching) / static_cast<double>(total);
        std::printf("%s: region %s: %.0f%% (%ld pixels) near %s (mean %02X%02X%02X)\n", argv[1],
                    c.r.text().c_str(), share * 100, matching, c.name.c_str(),
                    static_cast<int>(m[0] / total), static_cast<int>(m[1] / total),
                    static_cast<int>(m[2] / total));
        if (c.atMost >= 0) {
            if (matching > c.atMost) {
                std::fprintf(stderr, "%s: region %s has %ld pixels of %s (at most %ld expected)\n",
                             argv[1], c.r.text().c_str(), matching, c.name.c_str(), c.atMost);
                status = 1;
            }
        } else if (c.atLeast >= 0) {
            if (matching < c.atLeast) {
                std::fprintf(stderr, "%s: region %s has %ld pixels of %s (at least %ld expected)\n",
                             argv[1], c.r.text().c_str(), matching, c.name.c_str(), c.atLeast);
                status = 1;
            }
        } else if (share < kRegionShare) {
            std::fprintf(stderr, "%s: region %s is not %s (%.0f%% of it is, %.0f%% expected)\n",
                         argv[1], c.r.text().c_str(), c.name.c_str(), share * 100,
                         kRegionShare * 100);
            status = 1;
        }
    }
    for (const ChangeCheck& c : changeChecks) {
        Picture q;
        if (!Load(c.other.c_str(), q)) return 1;
        if (q.w != w || q.h != h) {
            std::fprintf(stderr, "%s is %dx%d, %s is %dx%d: not comparable\n", argv[1], w, h,
                         c.other.c_str(), q.w, q.h);
            status = 1;
            continue;
        }
        if (!Inside(c.r, pic, argv[1])) {
            status = 1;
            continue;
        }
        long changed = 0, total = 0;
        for (int y = c.r.y0; y < c.r.y1; ++y)
            for (int x = c.r.x0; x < c.r.x1; ++x, ++total) {
                const unsigned char *p = pic.at(x, y), *o = q.at(x, y);
                bool differs = false;
                for (int k = 0; k < 3; ++k)
                    differs = differs || std::abs(p[k] - o[k]) > kChangeThreshold;
                changed += differs;
            }
        const double share = static_cast<double>(changed) / static_cast<double>(total);
        std::printf("%s: region %s: %.0f%% changed from %s\n", argv[1], c.r.text().c_str(),
                    share * 100, c.other.c_str());
        if (share < kChangedShare) {
            std::fprintf(stderr, "%s: region %s looks as in %s (%.0f%% changed, %.0f%% expected)\n",
                         argv[1], c.r.text().c_str(), c.other.c_str(), share * 100,
                         kChangedShare * 100);
            status = 1;
        }
    }
    return status;
}
