#pragma once
// An Optizen photometer on a PtyPeer, answering each command with one block:
//   2120   "SLX" gets "SLX" ("SFX" while it refuses links); a measurement "S" + item + channels ("2;5") + "X" gets
//          "S" + item + the unit digit + one value per channel, each followed by ";", + "X".
//   2120A  "<L>" gets "<OK>" ("<NG>" while it refuses links); "<U" + code + ">" gets the unit text; a measurement
//          "<M" + code + ";" + channel digits + ">" gets the values between brackets, four per channel for the dye
//          items 4001 and 4002.
// The value of channel c is valueOf(c) (part k of a dye item: valueOf(c, k)). While silent it takes commands and
// answers nothing.
#include "tests/support/PtyPeer.h"

#include <QStringList>

class OptizenSim
{
public:
    enum class Model { Optizen2120, Optizen2120A };

    OptizenSim(PtyPeer &peer, Model model);
    ~OptizenSim() { peer_.setResponder({}); }

    void setRefuseLink(bool refuse) { refuseLink_ = refuse; }
    void setSilent(bool silent) { silent_ = silent; }
    void setUnitDigit(char digit) { unitDigit_ = digit; }   // 2120
    void setUnit(const QString &unit) { unit_ = unit; }     // 2120A, with its brackets
    // Every command taken, as received.
    const QStringList &commands() const { return commands_; }

    static QString valueOf(int channel, int part = 0);

private:
    qsizetype respond(const QByteArray &pending);
    void answer(const QByteArray &command);

    PtyPeer &peer_;
    Model model_;
    bool refuseLink_ = false;
    bool silent_ = false;
    char unitDigit_ = '2';
    QString unit_ = QStringLiteral("<mg/kg>");
    QStringList commands_;
};
