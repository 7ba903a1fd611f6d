// Writes the first-run demo project through the state writer, its samples found under the data
// folder given, which becomes the program's: the project names them by the data folder's alias.
#include <cstdio>

#include "Units/base/ProgramPaths.h"
#include "engine/app/tests/NewStuffDemo.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER/ NewStuff.vnp\n", argv[0]);
        return 2;
    }
    ProgramFolder = Utf8ToUtf16(argv[1]);
    TEngineObjects Engine;
    newstuff::BuildNewStuff(Engine, ProgramFolder + u"Data/Patches/Demo/");
    if (Engine.SaveProject(Utf8ToUtf16(argv[2])) != 0) {
        std::fprintf(stderr, "could not write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
