#pragma once

#include <QString>

// The "ID" of a stroke item, "V1:<uid>,<oid>", and the numbers of local strokes.
namespace KcStrokeIdentity {

QString strokeId(int uid, int oid);
// Reads uid and oid of an "ID"; false when it does not start with the pattern.
bool parse(const QString& id, int* uid, int* oid);
// The next local stroke number: positive, 32-bit, counting on from a clock seed so that a
// restarted program in the same lesson does not reuse its earlier numbers.
int nextLocalOid();

} // namespace KcStrokeIdentity
