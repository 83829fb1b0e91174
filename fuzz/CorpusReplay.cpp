// Runs a fuzz target's entry point once on each of its saved inputs, without libFuzzer and
// with any compiler: the ordinary test run replays the seed corpus this way, so an input
// that once made a target fail, kept in its corpus, keeps passing. A finding aborts as it
// does under the fuzzer; each input is named before it runs.
//
// Usage: <target>Replay file-or-folder ...   (a folder gives its files in name order)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// The targets write their scratch files below the temporary folder: point it at a folder
// of this run's own, to be removed at the end.
fs::path ownTemporaryFolder() {
    std::random_device random;
    const std::string name = "pelmar-replay-" + std::to_string(random()) + std::to_string(random());
    fs::path folder = fs::temp_directory_path() / name;
    fs::create_directories(folder);
#ifdef _WIN32
    _putenv_s("TMP", folder.string().c_str());
    _putenv_s("TEMP", folder.string().c_str());
#else
    setenv("TMPDIR", folder.c_str(), 1);
#endif
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path path = argv[i];
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(path, ec)) {
                if (entry.is_regular_file()) files.push_back(entry.path());
            }
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else {
            inputs.push_back(path);
        }
    }
    // An empty or misnamed corpus would pass without trying anything.
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs to replay\n");
        return 1;
    }

    const fs::path temporary = ownTemporaryFolder();
    for (const fs::path& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
            return 1;
        }
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "%s\n", path.string().c_str());
        std::fflush(stderr);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::error_code ec;
    fs::remove_all(temporary, ec);
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
