// What the tests of the records dialogs share: the headless window layer
// with the manual clock, message boxes recorded and answered with a chosen
// button, and scripted steps run inside modal loops. Pictures for a person
// to look at go beside the test program (TestOutputPath).
#pragma once

#include "platform/base/MessageBox.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinLayer.h"
#include "platform/win/tests/ModalSteps.h"
#include "ui/ToolButton.h"
#include "ui/tests/DialogFrameworkTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

struct ShownBox {
    std::string text;
    std::string caption;
    UINT style;
};

class RecordedBoxes {
public:
    RecordedBoxes()
    {
        m_previous
            = SetMessageBoxHandler([this](HWND, const CString& text, const CString& caption, UINT style) {
                  shown.push_back({ std::string(text), std::string(caption), style });
                  if ((style & 0x0F) == MB_YESNO)
                      return answerYes ? IDYES : IDNO;
                  return IDOK;
              });
    }
    ~RecordedBoxes() { SetMessageBoxHandler(m_previous); }
    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;

    bool answerYes = true;
    std::vector<ShownBox> shown;

private:
    MessageBoxHandler m_previous;
};

