// Writes the program's empty project, the state of a freshly made engine, through the state
// writer: "New" opens it, and a damaged project falls back to it.
#include <cstdio>

#include "platform/win/CodePage.h"
#include "engine/app/EngineObjects.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s EMPTY.vnp\n", argv[0]);
        return 2;
    }
    TEngineObjects Engine;
    if (Engine.SaveProject(Utf8ToUtf16(argv[1])) != 0) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
