// The installed back end (headless unless the program asks for the
// screen) and the headless back end itself.
#include "platform/win/impl/Backend.h"

#include "platform/win/impl/Core.h"

namespace winimpl {

Backend::~Backend() = default;

namespace {

std::unique_ptr<Backend>& Slot()
{
    static std::unique_ptr<Backend> backend;
    return backend;
}

// Worker threads (a serial port's reader posting to its owner) reach the
// back end through PostThreadMessage, possibly before any was installed.
std::mutex& SlotMutex()
{
    static std::mutex m;
    return m;
}

// Windows live only in their off-screen surfaces; input comes from the
// layer's input functions (tests, scripted sessions).
class HeadlessBackend : public Backend {
public:
    HeadlessBackend(int width, int height)
        : m_size { width, height }
    {
    }
    const char* Name() const override { return "headless"; }
    bool IsInteractive() const override { return false; }
    SIZE ScreenSize() const override { return m_size; }
    bool ResizeScreen(SIZE size) override
    {
        m_size = size;
        return true;
    }
    bool WaitForInput(ThreadState&, int) override { return false; }

private:
    SIZE m_size;
};

} // namespace

Backend& CurrentBackend()
{
    std::lock_guard<std::mutex> lock(SlotMutex());
    if (!Slot())
        Slot() = MakeHeadlessBackend(1024, 768);
    return *Slot();
}

void InstallBackend(std::unique_ptr<Backend> backend)
{
    std::lock_guard<std::mutex> lock(SlotMutex());
    Slot() = std::move(backend);
}

std::unique_ptr<Backend> MakeHeadlessBackend(int width, int height)
{
    return std::make_unique<HeadlessBackend>(width, height);
}

} // namespace winimpl
