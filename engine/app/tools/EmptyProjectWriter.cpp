// Writes the program's empty project, the state of a freshly made engine, through the state
// writer: "New" opens it, a damaged project falls back to it, and the shipped templates start
// from it (no limiter plugin is built yet, so "Basic with limiter" is the master track alone).
#include <cstdio>

#include "platform/win/CodePage.h"
#include "engine/app/EngineObjects.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s EMPTY.vnp [TEMPLATE.vnp ...]\n", argv[0]);
        return 2;
    }
    TEngineObjects Engine;
    for (int I = 1; I < argc; ++I)
        if (Engine.SaveProject(Utf8ToUtf16(argv[I])) != 0) {
            std::fprintf(stderr, "could not write %s\n", argv[I]);
            return 1;
        }
    return 0;
}
