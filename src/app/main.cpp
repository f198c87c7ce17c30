#include <cstdio>

int main() {
    std::puts("skyshift");
    return 0;
}
