#ifndef DESCRIPTIONFILENAMES_H
#define DESCRIPTIONFILENAMES_H

// The names of the description and documentation files that a generation
// run writes into its output folder: the writers name their files here, and
// the desktop's File Viewer opens the files under the same names.
//
// line is the line of a project with several lines, whose files carry
// "_<line>" after the project name, or NoLine in a project with one line.

#include <QString>

namespace DescriptionFileNames
{
constexpr int NoLine = -1;

// "<folder>/<project><suffix>", of a line "<folder>/<project>_<line><suffix>".
QString perLine(const QString &folder, const QString &project, int line, const QString &suffix);

// The text documentation: "<project>_doc.txt", of a line "<project>_<line>.txt".
// The object dictionary's of a line that also carries J1939, whose text
// documentation has those names: "<project>_od_doc.txt", "<project>_<line>_od.txt".
QString textDocumentation(const QString &folder, const QString &project, int line, bool besideJ1939 = false);

// The HTML documentation: "<project>.html", of a line "<project>_<line>.html";
// the object dictionary's beside J1939 "<project>_od.html", "<project>_<line>_od.html".
QString htmlDocumentation(const QString &folder, const QString &project, int line, bool besideJ1939 = false);

// The XDD file: "<vendor>_<project>.xdd", of a line "<vendor>_<project>_<line>.xdd".
// vendorId is the value text of the vendor ID (sub-index 1 of 0x1018); the
// vendor part is it as eight lower-case hexadecimal digits, zeros for a
// text that is no UNSIGNED32 number (as COHelper::readInteger reads it).
QString xdd(const QString &folder, const QString &vendorId, const QString &project, int line);
} // namespace DescriptionFileNames

#endif // DESCRIPTIONFILENAMES_H
