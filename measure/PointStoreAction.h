// One store action, all or nothing: what an action that stores points
// changed in the project (the points it stored, replaced or moved, the
// attributes, the figures and nodes it made, the line mode and the next
// point ID) until its raw records are written. When the records cannot be
// written everything is put back, so that the point table never keeps a
// point the raw file lacks (a project rebuilt from its raw file would lose
// it), and the crew is told why in one message for the whole action. The
// store point page, the tools that store points without it (a pattern, a
// partitioned line, a template, offset lines, a drawn step) and the tools
// that move or mark stored points all go through it.
#pragma once

#include "model/PointStoreUndo.h"
#include "platform/base/CString.h"

#include <functional>
#include <vector>

class CCgPoint;
class CPointDatabase;
class CRawFile;
struct FigureNode;

class CPointStoreAction {
public:
    // An action with nothing taken: nothing to put back.
    CPointStoreAction() = default;

    // Starts the action: takes the next point ID, the line mode and the
    // current figure as they stand now, before anything is stored.
    void Begin();
    // Before a point is stored, replaced or moved under `id`: what
    // the table holds under it now. Points are put back last first.
    void TakePoint(const CPointDatabase& database, const char* id);
    void TakePoint(const CCgPoint& point);
    // A point the action has just stored new under the ID (a store that
    // never replaces, such as an imported point's).
    void TakeNewPoint(const char* id);
    // The store of the point taken last was refused: it changed nothing.
    void ForgetLastPoint();
    // The action committed the last stored point's attributes.
    void TakeAttributes();
    // The action made this figure, or added this node (the last) to one.
    void TakeMadeFigure(int number);
    void TakeAddedNode(int figure, FigureNode* node);
    // Nothing to put back any more (the records are written, or the action
    // was refused before it changed anything).
    void Forget() { *this = CPointStoreAction(); }

    // Whether the action took anything to put back.
    bool IsEmpty() const { return !m_begun; }
    // The IDs of the points taken, in the order taken.
    std::vector<CString> GetPointIds() const;

    // The message's title ("Store Point" unless set) and its first words
    // ("Point 12 is not stored", "Points 12 to 18 are not stored" unless
    // set).
    void SetCaption(const CString& caption) { m_caption = caption; }
    void SetSubject(const CString& subject) { m_subject = subject; }

    // Writes the action's raw records together: one append, so the file
    // holds all of them or none. 1 when they are written (or there is no
    // project file to keep in step with: the raw file then says why its
    // records are missing); 0 when they could not be written: the action
    // is put back and the crew told why. The action is over either way.
    int WriteRecords(const std::function<void(CRawFile*)>& records);
    // The action is refused part way (the caller tells why): everything
    // taken is put back, without a message. 1 when the project is as it
    // was before the action, else 0.
    int Abandon();

private:
    // Puts back everything taken; true when all of it went back. The IDs
    // of the points whose store still stands in the table go to `standing`.
    bool PutBackAll(std::vector<CString>* standing = nullptr);
    // PutBackAll and the one message.
    void PutBack(const CString& why);

    bool m_begun = false;
    std::vector<CPointStoreUndo> m_points;
    bool m_attributes = false;
    std::vector<int> m_madeFigures;
    struct AddedNode {
        int figure = 0;
        FigureNode* node = nullptr;
    };
    std::vector<AddedNode> m_addedNodes;
    int m_formerFigureNumber = 0;
    int m_formerCurrentFigure = 0;
    int m_formerLineMode = 0;
    CString m_formerPointId;
    CString m_caption;
    CString m_subject;
};
