// Loading an 8000 x 8000 JPEG with its world file as an image layer, as a
// user meets it: the layer manager's load into the map of a ready
// application (decode, placing, the scene's picture and the map's redraw),
// against a bare libjpeg-turbo decode of the same file in the same run.
// Goals: the load under 2 s, and the process growing by at most about 4
// bytes a pixel (the one surface the picture is drawn from).
//
// The file is written by a child process, and every load runs in a fresh
// child process of its own, so that neither the encoding nor an earlier load
// counts in the memory a load takes. "seconds" is the fastest load;
// "bytes_per_pixel" the growth of the child's peak resident memory over the
// load, per pixel, and "held_bytes_per_pixel" what the load keeps once
// done (the decoded rows are let go); "vs_baseline" the load's time over the bare decode's.
#include "MapBenchSupport.h"

#include "mapview/CLayerItem.h"
#include "mapview/CLayerManagerDlg.h"
#include "mapview/CNDCModel.h"
#include "platform/image/RgbImage.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cairo.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <jpeglib.h>

namespace {

constexpr int kSide = 8000;

long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

long PeakResidentKb()
{
    return StatusKb("VmHWM:");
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
            if (!kwimage::SaveJpegFile(p, image, 85, nullptr, error))
                _exit(1);
            // Upper-left pixel's centre at (500000.5, 5399999.5): the
            // layer's corners are (500000, 5400000) and (508000, 5392000).
            std::ofstream(p.substr(0, p.size() - 3) + "jgw") << "1\n0\n0\n-1\n500000.5\n5399999.5\n";
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::abort();
        std::atexit([] {
            const std::string stem = "/tmp/kw-image-bench-" + std::to_string(::getpid());
            std::remove((stem + ".jpg").c_str());
            std::remove((stem + ".jgw").c_str());
        });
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

struct LoadResult {
    double seconds = 0.0;
    double bytesPerPixel = 0.0;
    double heldBytesPerPixel = 0.0;
    char error[240] = {};
};

// In a fresh child: a ready application with its map view, then the layer
// manager's load of the image layer, timed; then checks that the layer is
// there, placed by its world file, and drawn on the map.
LoadResult LoadLayerInThisProcess(const std::string& path)
{
    LoadResult result;
    auto fail = [&result](const std::string& text) {
        std::snprintf(result.error, sizeof result.error, "%s", text.c_str());
        return result;
    };
    HWND window = CreateBenchMapWindow("KwImageLayerBench", 1280, 800);
    auto* app = new CKestrelwickApp; // lives until the child exits
    MakeBenchMapReady(app, window);
    if (app->IsReady() != 1 || GetAppMapView() == nullptr || GetAppMapModel() == nullptr)
        return fail("the application is not ready: the map would not draw");
    GetAppMapView()->Update(1);
    static int redraws = 0;
    scene_set_display_handler([] { ++redraws; });

    const long before = PeakResidentKb();
    const long residentBefore = StatusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    CString error;
    const int added = CLayerManagerDlg::AddLayerFile(path.c_str(), "", &error);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.bytesPerPixel = double(PeakResidentKb() - before) * 1024.0 / (double(kSide) * kSide);
    result.heldBytesPerPixel = double(StatusKb("VmRSS:") - residentBefore) * 1024.0 / (double(kSide) * kSide);
    scene_set_display_handler(nullptr);

    if (added != 1)
        return fail(std::string("the layer did not load: ") + error.c_str());
    const std::vector<CLayerItem*>& items = CLayerManagerDlg::GetItems();
    if (items.size() != 1 || items[0]->type != kLayerImageFile || items[0]->width != kSide || items[0]->height != kSide)
        return fail("the layer list does not hold the 8000 x 8000 image");
    LayerExtents extents;
    CLayerManagerDlg::GetLayerExtents(&extents);
    if (!extents.valid || std::abs(extents.minEast - 500000) > 0.01 || std::abs(extents.maxEast - 508000) > 0.01
        || std::abs(extents.maxNorth - 5400000) > 0.01 || std::abs(extents.minNorth - 5392000) > 0.01)
        return fail("the layer is not where its world file puts it");
    if (redraws < 1)
        return fail("the load did not redraw the map");
    // The picture is drawn: the map fitted to the layer shows the image's
    // colours, not the background.
    GetAppMapView()->ZoomToBox(GetAppMapModel()->ToLocalX(500000), GetAppMapModel()->ToLocalX(508000),
        GetAppMapModel()->ToLocalY(5392000), GetAppMapModel()->ToLocalY(5400000), kSceneNoKey, 0.0, 0);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 200);
    cairo_t* cr = cairo_create(surface);
    scene_render(GetAppMapView()->GetViewKey(), cr, 200, 200);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        cairo_image_surface_get_data(surface) + 150 * cairo_image_surface_get_stride(surface));
    const std::uint32_t pixel = row[150] & 0xFFFFFF;
    cairo_surface_destroy(surface);
    // Three quarters across and down: about (188, 188, x) in the picture.
    if (((pixel >> 16) & 0xFF) < 120 || ((pixel >> 8) & 0xFF) < 120)
        return fail("the map does not show the image");
    return result;
}

LoadResult LoadLayerInFreshProcess(const std::string& path)
{
    int fds[2];
    if (pipe(fds) != 0)
        std::abort();
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const LoadResult result = LoadLayerInThisProcess(path);
        const ssize_t written = write(fds[1], &result, sizeof result);
        _exit(written == ssize_t(sizeof result) ? 0 : 1);
    }
    close(fds[1]);
    LoadResult result;
    const ssize_t got = read(fds[0], &result, sizeof result);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != ssize_t(sizeof result))
        std::snprintf(result.error, sizeof result.error, "the loading process ended without a result");
    return result;
}

void BM_LoadJpegImageLayer(benchmark::State& state)
{
    const std::string& path = JpegFile();
    double fastest = 0.0;
    double bytesPerPixel = 0.0;
    double heldBytesPerPixel = 0.0;
    for (auto _ : state) {
        const LoadResult result = LoadLayerInFreshProcess(path);
        if (result.error[0] != 0) {
            state.SkipWithError(result.error);
            return;
        }
        state.SetIterationTime(result.seconds);
        if (fastest == 0.0 || result.seconds < fastest)
            fastest = result.seconds;
        bytesPerPixel = std::max(bytesPerPixel, result.bytesPerPixel);
        heldBytesPerPixel = std::max(heldBytesPerPixel, result.heldBytesPerPixel);
    }
    state.counters["seconds"] = fastest;
    state.counters["bytes_per_pixel"] = bytesPerPixel;
    state.counters["held_bytes_per_pixel"] = heldBytesPerPixel;
    const double bare = BareDecodeSeconds(path);
    state.counters["bare_seconds"] = bare;
    if (bare > 0.0)
        state.counters["vs_baseline"] = fastest / bare;
}
BENCHMARK(BM_LoadJpegImageLayer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
