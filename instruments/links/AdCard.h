#pragma once
// The internal analogue-to-digital card: eight photometric channels behind the x86 I/O ports 0x280 to 0x285.
// Port 0x280 selects the channel (written), 0x285 bit 7 says the sample is ready, 0x281 holds its low 8 bits and
// the low nibble of 0x282 its high 4 bits. Direct port access needs the kernel's permission (ioperm, i.e. root
// or CAP_SYS_RAWIO); without it every access fails with EAdCardError.
#include <QString>
#include <cstdint>
#include <stdexcept>

class AdCardPorts
{
public:
    static constexpr uint16_t SelectPort = 0x280;
    static constexpr uint16_t LowPort = 0x281;
    static constexpr uint16_t HighPort = 0x282;
    static constexpr uint16_t StatusPort = 0x285;
    static constexpr uint8_t ReadyBit = 0x80;

    virtual ~AdCardPorts() = default;
    virtual void write(uint16_t port, uint8_t value) = 0;
    virtual uint8_t read(uint16_t port) = 0;
};

// The real ports. Permission is asked for once, at the first access.
class SystemAdCardPorts : public AdCardPorts
{
public:
    // Whether this process may use the card's ports (asks the kernel once).
    static bool available();
    void write(uint16_t port, uint8_t value) override;
    uint8_t read(uint16_t port) override;
};

class EAdCardError : public std::runtime_error
{
public:
    explicit EAdCardError(const QString &message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    const QString &message() const { return message_; }

private:
    QString message_;
};

// A channel above 7.
class EReadInnerCheckdataChannelError : public EAdCardError
{
public:
    using EAdCardError::EAdCardError;
};

class TReadInnerCheakdata
{
public:
    // How long one sample may take before the card counts as not answering.
    static constexpr int ReadyWaitMs = 20;
    // One sample of channel 0..7, as a value from -2048 to 2047. Throws EReadInnerCheckdataChannelError for a
    // channel above 7 and EAdCardError when the card does not become ready in time or cannot be accessed.
    static double ReadInnerChannel(AdCardPorts &ports, uint8_t Channel);
    static double ReadInnerChannel(uint8_t Channel);
};
