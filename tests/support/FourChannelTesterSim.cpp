/*
 * Simulates a multi-channel tester at the far end of a PtyPeer. The constructor hands respond to
 * the peer. respond returns how many bytes of the pending input it used, and 0 when a command is
 * not yet complete. Answers go through answer, which writes them at once or queues them for
 * releaseAnswer. dataFrame turns each channel's curve value at the current poll count into raw
 * counts and then advances that count.
 */
#include "tests/support/FourChannelTesterSim.h"

#include <algorithm>
#include <cmath>

FourChannelTesterSim::FourChannelTesterSim(PtyPeer &peer, uint8_t address, int channels)
    : peer_(peer)
    , address_(address)
    , addresses_{address}
    , channels_(channels)
    , rowSize_(channels > 4 ? 24 : 8)
{
    // The responder captures this, so the simulator must outlive the peer's use of it.
    peer_.setResponder([this](const QByteArray &pending) { return respond(pending); });
}

void FourChannelTesterSim::setCurve(int channel, std::vector<double> transmittance)
{
    curves_[channel] = std::move(transmittance);
}

void FourChannelTesterSim::setCounts(double dark, double full)
{
    dark_ = dark;
    full_ = full;
}

double FourChannelTesterSim::rawCount(double transmittance) const
{
    // The count is linear between dark and full and then rounded: with the defaults 0 and 40000,
    // 37.5 % gives 15000.
    return std::round(dark_ + transmittance / 100.0 * (full_ - dark_));
}

double FourChannelTesterSim::transmittanceAt(int channel, int index) const
{
    const auto found = curves_.find(channel);
    // A channel with no curve, or an empty one, reads 50 %.
    if (found == curves_.end() || found->second.empty())
        return 50.0;
    const auto &curve = found->second;
    // Past the curve's end, the last value repeats.
    return curve[size_t(std::min<int>(index, int(curve.size()) - 1))];
}

QByteArray FourChannelTesterSim::dataFrame(uint8_t address, int rows)
{
    // A six-byte head comes before the rows: '[', 'S', the address, 'D' and two bytes left zero.
    QByteArray frame(6 + rows * rowSize_, '\0');
    frame[0] = '[';
    frame[1] = 'S';
    frame[2] = char(address);
    frame[3] = 'D';
    for (int channel = 1; channel <= channels_; ++channel) {
        // polls_ counts frames built, so every channel in one frame reads the same curve index.
        const double raw = rawCount(transmittanceAt(channel, polls_));
        for (int row = 0; row < rows; ++row) {
            // +3, -3, +3, ... and 0 for the last row of an odd count: the mean stays the raw count.
            const int noise = (rows % 2 == 1 && row == rows - 1) ? 0 : (row % 2 == 0 ? 3 : -3);
            const int value = std::clamp(int(raw) + noise, 0, 65535);
            const int at = 6 + row * rowSize_ + 2 * (channel - 1);
            // Values are big-endian: 15003 goes as 0x3A, 0x9B.
            frame[at] = char(value >> 8);
            frame[at + 1] = char(value & 0xFF);
        }
    }
    ++polls_;
    return frame;
}

void FourChannelTesterSim::sendFinishedResult(double result, const QDate &date)
{
    QByteArray frame(26, '\0');
    // The result goes in tenths, big-endian at bytes 9 and 10: 12.34 gives 123, sent as 0x00,
    // 0x7B.
    const int tenths = int(std::lround(result * 10));
    frame[0] = '[';
    frame[1] = 'R';
    frame[9] = char(tenths >> 8);
    frame[10] = char(tenths & 0xFF);
    frame[17] = char(date.year() - 2000);
    frame[18] = char(date.month());
    frame[19] = char(date.day());
    frame[25] = ']';
    // The frame is written directly rather than through answer, so holdAnswers does not delay it.
    peer_.write(frame);
}

bool FourChannelTesterSim::releaseAnswer()
{
    if (held_.empty())
        return false;
    peer_.write(held_.front());
    held_.pop_front();
    return true;
}

void FourChannelTesterSim::answer(const QByteArray &frame)
{
    if (hold_)
        held_.push_back(frame);
    else
        peer_.write(frame);
}

qsizetype FourChannelTesterSim::respond(const QByteArray &pending)
{
    if (!pending.startsWith('['))
        return 1;  // line noise: skip a byte
    // "[RS]" is matched before the six-byte check because it is only four bytes long.
    if (pending.startsWith("[RS]")) {
        ++addressRequests_;
        if (!silent_)
            answer(QByteArray("[RS", 3) + char(address_) + ']');
        return 4;
    }
    if (pending.size() < 6)
        return 0;
    // A frame without 'S' at byte 1 and ']' at byte 5 loses only its '[' and parsing resumes at
    // the next byte.
    if (pending[1] != 'S' || pending[5] != ']')
        return 1;
    const uint8_t address = uint8_t(pending[2]);
    // polled_ records the poll even when silent. A poll for an unknown address, or an unknown
    // command letter, is consumed without an answer.
    if (pending[3] == 'C' && addresses_.count(address)) {
        polled_.push_back(address);
        if (!silent_)
            answer(dataFrame(address, uint8_t(pending[4])));
    } else if (pending[3] == 'N' && address == address_) {
        addresses_.erase(address_);
        address_ = uint8_t(pending[4]);
        addresses_.insert(address_);
        if (!silent_)
            answer(QByteArray("[S", 2) + char(address_) + 'N' + char(address_) + ']');
    }
    return 6;
}
