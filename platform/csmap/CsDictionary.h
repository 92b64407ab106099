// The coordinate system dictionary: the "Coordsys" file of the dictionary
// folder, which the build makes from PROJ's database. It names every system
// the program offers by key ("LL84" for WGS84 geographic, "EPSG:nnnn" for
// the rest, plus aliases for the names an older library gave), with its
// group, unit, projection key, datum, description, area of use and the
// definition PROJ builds it from.
//
// One dictionary is current for the whole process; SetFolder replaces it.
// Readers hold a shared copy, so a conversion on another thread keeps the
// dictionary it started with.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct CsSystem {
    std::string key;
    std::string group; // group key; "LL" for geographic systems
    std::string unit; // "METER", "DEGREE", "USSURVEYFOOT", ...
    std::string projection; // "LL", "SOTM" (south-oriented TM), "TRANSVERSEMERCATOR", ...
    std::string reference; // the name of the datum, or of the ellipsoid for a system with no datum
    bool ellipsoidReference = false; // referenced to an ellipsoid alone
    std::string description; // Windows-1252
    double west = -180.0, south = -90.0, east = 180.0, north = 90.0; // area of use, degrees
    std::string definition; // what PROJ builds the system from ("EPSG:32633")
};

struct CsGroup {
    std::string key;
    std::string description; // Windows-1252
};

class CsDictionary {
public:
    // The file name the dictionary folder must hold.
    static constexpr const char* kFileName = "Coordsys";

    // Reads folder + "Coordsys" and makes it the current dictionary. False
    // (the current one stays) when the file is missing or defines no system.
    // Lines that are not understood are skipped and counted.
    static bool SetFolder(const std::string& folder);
    // The current dictionary, or null before a successful SetFolder.
    static std::shared_ptr<const CsDictionary> Current();
    // Forgets the current dictionary (tests, shutdown).
    static void Clear();
    // Changes whenever the current dictionary does; cheap to read, so that
    // a conversion can tell its cached dictionary is still current.
    static uint64_t Generation();

    // Parses dictionary text; the result may define no system.
    static std::shared_ptr<CsDictionary> Parse(std::string_view text, const std::string& folder);

    // The system of a key or alias, or null. Keys compare exactly.
    const CsSystem* Find(std::string_view key) const;
    int GroupCount() const { return static_cast<int>(m_groups.size()); }
    const CsGroup* GroupAt(int index) const;
    const CsGroup* FindGroup(std::string_view key) const;
    // The systems of a group in dictionary order.
    const std::vector<const CsSystem*>& SystemsOf(std::string_view groupKey) const;
    int SystemCount() const { return static_cast<int>(m_systems.size()); }
    // The folder the dictionary was read from, with a trailing '/'.
    const std::string& Folder() const { return m_folder; }
    int SkippedLines() const { return m_skipped; }

private:
    std::string m_folder;
    std::vector<CsSystem> m_systems;
    std::vector<CsGroup> m_groups;
    std::map<std::string, size_t, std::less<>> m_byKey;
    std::map<std::string, std::vector<const CsSystem*>, std::less<>> m_byGroup;
    int m_skipped = 0;
};
