#pragma once

#include <string>

struct CExportRequest;
struct CSelection;
class CMmt8Document;

// The file name the save dialog proposes: "Parts" or "Songs" for the tree's root nodes and for
// a name that is empty, else the first part's or song's name (read as Latin-1, no folder
// separator); ".mid" appended unless the name ends in it already.
std::string ProposeExportName(const CMmt8Document& document, const CSelection& selection,
                              const CExportRequest& request);
