// Loading an 8000 x 8000 JPEG for an image layer against a bare
// libjpeg-turbo decode of the same file in the same run (goal: under 2 s,
// and resident memory under 4 bytes a pixel besides the scene's copy).
//
// The file is written by a child process, so that the memory the encoding
// took does not count against the load. "seconds" is the fastest load;
// "bytes_per_pixel" the growth of the process's peak resident memory over
// the first load, per pixel; "vs_baseline" the load's time over the bare
// decode's (run after the loads).
#include "platform/image/RgbImage.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <jpeglib.h>

namespace {

constexpr int kSide = 8000;

long PeakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

const std::string& JpegFile()
{
    static const std::string path = [] {
        const std::string p = "/tmp/kw-image-bench-" + std::to_string(::getpid()) + ".jpg";
        const pid_t child = fork();
        if (child == 0) {
            kwimage::RgbImage image;
            image.width = image.height = kSide;
            image.pixels.resize(std::size_t(kSide) * kSide * 3);
            for (int row = 0; row < kSide; ++row)
                for (int col = 0; col < kSide; ++col) {
                    std::uint8_t* px = image.pixels.data() + (std::size_t(row) * kSide + col) * 3;
                    px[0] = std::uint8_t(col / 32);
                    px[1] = std::uint8_t(row / 32);
                    px[2] = std::uint8_t((col ^ row) & 0xFF);
                }
            std::string error;
            _exit(kwimage::SaveJpegFile(p, image, 85, nullptr, error) ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::abort();
        std::atexit([] { std::remove(("/tmp/kw-image-bench-" + std::to_string(::getpid()) + ".jpg").c_str()); });
        return p;
    }();
    return path;
}

// The fastest of three bare decodes into one buffer.
double BareDecodeSeconds(const std::string& path)
{
    double best = 0.0;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        FILE* file = std::fopen(path.c_str(), "rb");
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr errors;
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, file);
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress(&cinfo);
        std::unique_ptr<JSAMPLE[]> pixels(new JSAMPLE[std::size_t(cinfo.output_width) * cinfo.output_height * 3]);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = pixels.get() + std::size_t(cinfo.output_scanline) * cinfo.output_width * 3;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        std::fclose(file);
        benchmark::DoNotOptimize(pixels.get());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (best == 0.0 || seconds < best)
            best = seconds;
    }
    return best;
}

void BM_LoadJpegLayerImage(benchmark::State& state)
{
    const std::string& path = JpegFile();
    const long before = PeakResidentKb();
    double fastest = 0.0;
    double bytesPerPixel = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        kwimage::RgbImage image;
        std::string error;
        if (!kwimage::LoadImageFile(path, image, error))
            state.SkipWithError(error.c_str());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (fastest == 0.0 || seconds < fastest)
            fastest = seconds;
        if (bytesPerPixel == 0.0)
            bytesPerPixel = double(PeakResidentKb() - before) * 1024.0 / (double(kSide) * kSide);
    }
    state.counters["seconds"] = fastest;
    state.counters["bytes_per_pixel"] = bytesPerPixel;
    // The baseline runs after the loads, so that the peak the loads
    // measured is their own.
    const double bare = BareDecodeSeconds(path);
    state.counters["bare_seconds"] = bare;
    if (bare > 0.0)
        state.counters["vs_baseline"] = fastest / bare;
}
BENCHMARK(BM_LoadJpegLayerImage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
