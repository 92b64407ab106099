// The road object: the Road Editor that owns a road's alignment editor.
// The staking controller makes one for the program's life and reaches the
// alignment editor through it (the curve calculator is that editor's curve
// editor); the Road Editor's own window comes with the road editors.
#pragma once

#include <memory>

class CAlignEditorDlg;

class CAlignSettings {
public:
    CAlignSettings();
    ~CAlignSettings();
    CAlignSettings(const CAlignSettings&) = delete;
    CAlignSettings& operator=(const CAlignSettings&) = delete;

    // The road's alignment editor, made on first use.
    CAlignEditorDlg* GetAlignEditor();

private:
    std::unique_ptr<CAlignEditorDlg> m_alignEditor;
};
