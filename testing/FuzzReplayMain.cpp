// Replays a fuzz target's corpus (files or folders given on the command line) without libFuzzer,
// so that every test build checks the saved inputs.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

static void Replay(const std::filesystem::path& File)
{
    std::ifstream In(File, std::ios::binary);
    std::vector<uint8_t> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(Bytes.data(), Bytes.size());
}

int main(int Argc, char** Argv)
{
    size_t Count = 0;
    for (int I = 1; I < Argc; ++I) {
        std::filesystem::path P(Argv[I]);
        if (std::filesystem::is_directory(P)) {
            for (const auto& E : std::filesystem::recursive_directory_iterator(P))
                if (E.is_regular_file()) { Replay(E.path()); ++Count; }
        } else if (std::filesystem::exists(P)) {
            Replay(P);
            ++Count;
        } else {
            std::fprintf(stderr, "no such corpus: %s\n", Argv[I]);
            return 1;
        }
    }
    std::printf("replayed %zu inputs\n", Count);
    return Count ? 0 : 1;
}
