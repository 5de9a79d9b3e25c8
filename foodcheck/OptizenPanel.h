#pragma once
// The Optizen photometer panel of the other-methods query without its widgets: the items of both models, the
// channel boxes each item allows, the channel list and duration of a measurement, the 2120's remembered choice in
// [Optizen2120] and the progress of a running measurement.
//
// Model: [System] DeviceIndicator 8 is the Optizen 2120, any other value the 2120A.
// Channel boxes: 0 is the blank (control) box, 1..7 the channels. Each item belongs to a channel group that sets
// the boxes when it is chosen: the pesticide group ticks and locks the blank and channel 1 as the control; the odd
// group offers channels 1, 3, 5 and 7 only and leaves the ticks as they are.
// Channel lists: the 2120 takes "n;" for each ticked channel 1..6 (channel 1 only when it is no control) and "7",
// without a trailing ";"; the 2120A takes the digits of the ticked, offered channels in ascending order.
// Durations: 200 s for the pesticide items, 60 s per channel + 20 s for the dye items 4001 and 4002, else 60 s.
// A measurement times out once more than duration + 20 s passed while the instrument still owes its answer.
#include <QString>
#include <QVector>
#include <array>

class OptizenPanel
{
public:
    enum class Model { Optizen2120, Optizen2120A };
    static Model ModelOf(int deviceIndicator);

    enum class ChannelGroup { Pesticide, All, Odd };
    struct Item {
        QString caption;
        QString code;        // what is sent
        QString storedName;  // the check project of its readings (2120A)
        ChannelGroup group;
    };
    // The 2120's items (one page), and the 2120A's two pages "标准项目" and "特殊项目".
    static const QVector<Item> &Items2120();
    static const QVector<Item> &StandardItems();
    static const QVector<Item> &SpecialItems();
    static constexpr int StandardPage = 0;
    static constexpr int SpecialPage = 1;

    struct Box {
        bool ticked = false;
        bool enabled = true;
        QString caption;
    };
    static constexpr int BoxCount = 8;

    explicit OptizenPanel(Model model);

    Model model() const { return model_; }
    // Chooses the item of a page (the 2120 has page 0 only) and sets the boxes of its group. False, changing
    // nothing, for an item that does not exist.
    bool chooseItem(int page, int index);
    int page() const { return page_; }
    int itemIndex() const { return index_; }
    const Item &item() const;
    ChannelGroup group() const { return item().group; }

    const std::array<Box, BoxCount> &boxes() const { return boxes_; }
    void setTicked(int box, bool ticked);
    // "全部通道选择" / "全部通道取消": all eight boxes.
    void tickAll(bool ticked);

    // The channel list of a measurement of the chosen item; empty when no channel is to be measured.
    QString channelList() const;
    // Seconds the measurement of the list should take.
    int duration(const QString &channelList) const;

    // The 2120's choice in [Optizen2120]: CheckItem (index, default 0), ChannelBlank and Channel1 (default ticked),
    // Channel2..Channel7 (default not ticked). Written "-1"/"0"; read "True"/"False"/"-1"/"0", anything else the
    // default. Restoring ticks the boxes and then chooses the item (the 2120A keeps its own item).
    void restore2120();
    void store2120() const;

    // The progress of a running measurement (Timer1, one tick a second).
    enum class Tick { Running, Finished, TimedOut };
    void startProgress(int duration);
    Tick tick(bool instrumentPending);
    int elapsed() const { return elapsed_; }
    int progressDuration() const { return duration_; }

private:
    void applyGroup();

    Model model_;
    int page_ = 0;
    int index_ = 0;
    std::array<Box, BoxCount> boxes_;
    int elapsed_ = 0;
    int duration_ = 0;
};
