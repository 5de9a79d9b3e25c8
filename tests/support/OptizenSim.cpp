/*
 * Plays an Optizen photometer by installing a responder on the PtyPeer. The responder cuts one
 * command block out of the pending bytes, records it and, unless silent, writes a reply through
 * answer. The model chooses the delimiters: 'S' to 'X' for the 2120, '<' to '>' for the 2120A. The
 * destructor clears the responder.
 */
#include "tests/support/OptizenSim.h"

#include "foundation/text/Gbk.h"

OptizenSim::OptizenSim(PtyPeer &peer, Model model)
    : peer_(peer)
    , model_(model)
{
    peer_.setResponder([this](const QByteArray &pending) { return respond(pending); });
}

QString OptizenSim::valueOf(int channel, int part)
{
    // valueOf(3, 1) gives "13.6": 10 plus the channel, then the part plus 5.
    return QStringLiteral("%1.%2").arg(10 + channel).arg(part + 5);
}

qsizetype OptizenSim::respond(const QByteArray &pending)
{
    const char first = model_ == Model::Optizen2120 ? 'S' : '<';
    const char last = model_ == Model::Optizen2120 ? 'X' : '>';
    const qsizetype start = pending.indexOf(first);
    // Bytes before the opening delimiter are discarded; with no delimiter at all, everything
    // pending is consumed.
    if (start < 0)
        return pending.size();
    const qsizetype end = pending.indexOf(last, start);
    // Without a closing delimiter it returns start, which keeps the partial block for the next
    // call.
    if (end < 0)
        return start;
    const QByteArray command = pending.mid(start, end - start + 1);
    commands_ << Gbk::decode(command);
    if (!silent_)
        answer(command);
    return end + 1;
}

void OptizenSim::answer(const QByteArray &command)
{
    if (model_ == Model::Optizen2120) {
        if (command == "SLX") {
            peer_.write(refuseLink_ ? "SFX" : "SLX");
            return;
        }
        // For "S72;5X" with unit digit '2', the item is "7" and the channels are "2;5", so the
        // reply is "S7212.5;15.5;X".
        QByteArray reply = "S" + command.mid(1, 1) + unitDigit_;
        for (const QByteArray &channel : command.mid(2, command.size() - 3).split(';'))
            reply += valueOf(channel.toInt()).toLatin1() + ';';
        peer_.write(reply + 'X');
        return;
    }
    if (command == "<L>") {
        peer_.write(refuseLink_ ? "<NG>" : "<OK>");
        return;
    }
    if (command.startsWith("<U")) {
        peer_.write(Gbk::encode(unit_));
        return;
    }
    if (!command.startsWith("<M"))
        return;
    const QList<QByteArray> parts = command.mid(2, command.size() - 3).split(';');
    // Dye items give four values per channel digit: "<M4001;12>" answers valueOf(1, 0..3) and then
    // valueOf(2, 0..3), eight values in all; other items give one value per digit.
    const bool dye = parts.value(0) == "4001" || parts.value(0) == "4002";
    QStringList values;
    for (const char digit : parts.value(1))
        for (int k = 0; k < (dye ? 4 : 1); ++k)
            values << valueOf(digit - '0', k);
    peer_.write('<' + values.join(';').toLatin1() + '>');
}
