#pragma once
// Expected lines of an upload package: values separated by 0x14, in GBK, ended by CR LF; the header of a package
// of station "S001" with password "pw"; the zero date the writers put for a missing date.
#include "foundation/text/Gbk.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace PackageLines {

inline constexpr char S = '\x14';

inline QByteArray line(const QStringList &values)
{
    QByteArray out;
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += S;
        out += Gbk::encode(values[i]);
    }
    return out + "\r\n";
}

inline QByteArray header(const char *tag)
{
    return QByteArray("\x14\x13\x12\r\nS001\x14pw\r\n") + tag + "\r\n";
}

inline const QString Zero = QStringLiteral("1899-12-30 00:00:00");

}  // namespace PackageLines
