#pragma once
// A four-channel (or eight-channel) pesticide tester on a PtyPeer, as the component's default driver expects it:
// it answers the address request "[RS]" with "[RS" <address> "]", each poll "[S" <address> "C" <n> "]" with a
// data frame of n rows, and a numbering command "[S" <address> "N" <new> "]" with a 6-byte confirmation (taking
// the new address). Each channel follows a transmittance curve in percent, one value per answered poll (the last
// value stays); a value becomes a raw count between the dark and the full count, with a small noise that averages
// out exactly over the frame.
#include "tests/support/PtyPeer.h"

#include <QDate>
#include <deque>
#include <map>
#include <set>
#include <vector>

class FourChannelTesterSim
{
public:
    explicit FourChannelTesterSim(PtyPeer &peer, uint8_t address = 0x01, int channels = 4);

    void setCurve(int channel, std::vector<double> transmittance);
    void setCounts(double dark, double full);
    // A silent tester reads what it gets and answers nothing.
    void setSilent(bool silent) { silent_ = silent; }
    // Further addresses that this tester answers polls for (a series on one line).
    void answerAlso(uint8_t address) { addresses_.insert(address); }
    // Holds every answer until the test releases it: the test then decides when each frame reaches the program, so
    // that no frame comes early or late, or joins another in one block, however loaded the machine is.
    void holdAnswers() { hold_ = true; }
    int heldAnswers() const { return int(held_.size()); }
    // Sends the oldest held answer; false when none is held.
    bool releaseAnswer();
    // Forgets the held answers, as a tester that never sent them.
    void dropAnswers() { held_.clear(); }

    uint8_t address() const { return address_; }
    int addressRequests() const { return addressRequests_; }
    int polls() const { return polls_; }
    // The address of each poll answered, in order.
    const std::vector<uint8_t> &polledAddresses() const { return polled_; }

    // The raw count that the channel window will see for a transmittance.
    double rawCount(double transmittance) const;
    // The frame the next poll of `address` with n rows gets (advances the curves).
    QByteArray dataFrame(uint8_t address, int rows);
    void sendFinishedResult(double result, const QDate &date);

private:
    qsizetype respond(const QByteArray &pending);
    void answer(const QByteArray &frame);
    double transmittanceAt(int channel, int index) const;

    PtyPeer &peer_;
    uint8_t address_;
    std::set<uint8_t> addresses_;
    int channels_;
    int rowSize_;
    double dark_ = 0;
    double full_ = 40000;
    bool silent_ = false;
    bool hold_ = false;
    std::deque<QByteArray> held_;
    int addressRequests_ = 0;
    int polls_ = 0;
    std::vector<uint8_t> polled_;
    std::map<int, std::vector<double>> curves_;
};
