// The host program: loads the engine library and starts it.
#include <cstdio>

int main()
{
    std::fprintf(stderr, "Velvona cannot start yet: the engine library and its start-up are not built.\n");
    return 1;
}
