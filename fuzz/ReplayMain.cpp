// Replays the saved inputs of every fuzz target without libFuzzer: the main
// build links all targets into this one program (each target's entry points
// named after it), and CTest runs it once per target over the target's
// corpus folder, which holds its seeds and every crash input found so far.
// A reader that crashes, aborts or fails a target's check on any of them
// fails the test; the real fuzzing stays with fuzz/run.sh.
//
//   kw_fuzz_replay <target> <file or folder>...
#include "ReplayTargets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace {

const kwfuzz::ReplayTarget* FindTarget(const char* name)
{
    for (const kwfuzz::ReplayTarget* t = kwfuzz::kReplayTargets; t->name; ++t)
        if (std::strcmp(t->name, name) == 0)
            return t;
    return nullptr;
}

bool ReadInput(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The inputs named on the command line, a folder standing for every regular
// file below it, in name order so that a failing run names the same input
// each time.
bool CollectInputs(int argc, char** argv, std::vector<std::filesystem::path>& inputs)
{
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(arg, ec)) {
            std::vector<std::filesystem::path> found;
            for (auto it = std::filesystem::recursive_directory_iterator(arg, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
                if (it->is_regular_file())
                    found.push_back(it->path());
            if (ec) {
                std::fprintf(stderr, "cannot list %s: %s\n", argv[i], ec.message().c_str());
                return false;
            }
            std::sort(found.begin(), found.end());
            inputs.insert(inputs.end(), found.begin(), found.end());
        } else if (std::filesystem::is_regular_file(arg, ec)) {
            inputs.push_back(arg);
        } else {
            std::fprintf(stderr, "no such input: %s\n", argv[i]);
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <target> <file or folder>...\n", argv[0]);
        return 2;
    }
    const kwfuzz::ReplayTarget* target = FindTarget(argv[1]);
    if (!target) {
        std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    if (!CollectInputs(argc, argv, inputs))
        return 2;

    // libFuzzer's own start: the initializer sees the program's arguments.
    if (target->initialize)
        target->initialize(&argc, &argv);

    // libFuzzer always tries the empty input first; so do we.
    static const uint8_t kNothing = 0;
    target->testOneInput(&kNothing, 0);

    std::vector<uint8_t> bytes;
    for (const auto& path : inputs) {
        if (!ReadInput(path, bytes)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        // Named before the run, so that a crash shows which input did it.
        std::fprintf(stderr, "%s\n", path.c_str());
        // A copy of exactly the input's size, as libFuzzer hands it over:
        // a read past the end is then a read past the allocation.
        std::vector<uint8_t> input(bytes);
        target->testOneInput(input.empty() ? &kNothing : input.data(), input.size());
    }
    std::printf("%s: %zu inputs replayed\n", target->name, inputs.size() + 1);
    return 0;
}
