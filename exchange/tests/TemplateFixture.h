// The point/figure template tests: the COGO tools' project (headless
// windows, the frame's tool bars, a map view, scripted message boxes,
// lettered point IDs, angles in decimal degrees) with helpers to write a
// template file and to read what a template holds.
#pragma once

#include "cogotools/tests/CogoToolsFixture.h"

#include "exchange/CPointTemplate.h"

#include <fstream>
#include <string>
#include <vector>

class TemplateFixture : public CogoToolsFixture {
protected:
    void WriteText(const char* name, const std::string& text)
    {
        std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
        out << text;
    }
    CString Path(const char* name) const { return CString(PathOf(name).c_str()); }

    // "ID N E Z code" of each point entry, as read (Z "-" without one).
    static std::vector<std::string> PointsOf(const CPointTemplate& t)
    {
        std::vector<std::string> out;
        for (const CTemplateEntry& e : t.GetEntries()) {
            if (e.kind != CTemplateEntry::KindPoint)
                continue;
            char text[200];
            const double z = e.point->GetZ();
            if (cogo_is_valid(z))
                std::snprintf(text, sizeof text, "%s %.4f %.4f %.4f %s", e.point->GetName().c_str(), e.point->GetY(),
                    e.point->GetX(), z, e.point->GetCode().c_str());
            else
                std::snprintf(text, sizeof text, "%s %.4f %.4f - %s", e.point->GetName().c_str(), e.point->GetY(),
                    e.point->GetX(), e.point->GetCode().c_str());
            out.push_back(text);
        }
        return out;
    }
    // Each figure entry as "ID:type ID:type ...".
    static std::vector<std::string> FiguresOf(const CPointTemplate& t)
    {
        std::vector<std::string> out;
        for (const CTemplateEntry& e : t.GetEntries()) {
            if (e.kind != CTemplateEntry::KindFigure)
                continue;
            std::string text;
            for (const FigureNode* n = e.figure->first_node; n != nullptr; n = n->next)
                text += (text.empty() ? "" : " ") + std::string(n->point.id) + ":" + std::to_string(n->node_type);
            out.push_back(text);
        }
        return out;
    }
    static const CTemplateEntry* EntryOf(const CPointTemplate& t, const char* name)
    {
        for (const CTemplateEntry& e : t.GetEntries())
            if (e.kind == CTemplateEntry::KindPoint && e.point->GetName() == CString(name))
                return &e;
        return nullptr;
    }
};
