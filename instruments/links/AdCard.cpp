/*
 * Reaches the A/D card through direct x86 port I/O. On other architectures port access counts as
 * refused and every read or write throws EAdCardError. Permission is asked for once and the answer
 * is kept for the whole process. ReadInnerChannel works in four steps: it checks the channel,
 * selects it, polls the status port until the ready bit sets or a deadline passes, then reads the
 * low and high bytes and passes them to Inner::sampleValue. The port interface lets other
 * AdCardPorts implementations stand in for the hardware.
 */
#include "instruments/links/AdCard.h"

#include "instruments/drivers/Inner.h"

#include <chrono>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define QUILLFIELD_HAS_PORT_IO 1
#endif

namespace {
bool requestPorts()
{
#ifdef QUILLFIELD_HAS_PORT_IO
    static std::once_flag once;
    static bool granted = false;
    // Asks for 6 ports starting at 0x280, which covers 0x280 to 0x285. call_once makes the request
    // once even across threads, and a refusal is cached and never retried.
    std::call_once(once, [] { granted = ioperm(AdCardPorts::SelectPort, 6, 1) == 0; });
    return granted;
#else
    return false;
#endif
}

void requirePorts()
{
    if (!requestPorts())
        throw EAdCardError(QStringLiteral("the A/D card's I/O ports 0x280-0x285 cannot be accessed by this process"));
}
}  // namespace

bool SystemAdCardPorts::available()
{
    return requestPorts();
}

void SystemAdCardPorts::write(uint16_t port, uint8_t value)
{
    requirePorts();
#ifdef QUILLFIELD_HAS_PORT_IO
    // outb takes the value first and the port second.
    outb(value, port);
#else
    (void)port;
    (void)value;
#endif
}

uint8_t SystemAdCardPorts::read(uint16_t port)
{
    requirePorts();
#ifdef QUILLFIELD_HAS_PORT_IO
    return inb(port);
#else
    (void)port;
    return 0;
#endif
}

double TReadInnerCheakdata::ReadInnerChannel(AdCardPorts &ports, uint8_t Channel)
{
    // Channel 8 or above throws before any port is touched.
    if (Channel > 7)
        throw EReadInnerCheckdataChannelError(
            QStringLiteral("Read Inner Checkdata Channel %1 Doesn't Accept!").arg(Channel));
    ports.write(AdCardPorts::SelectPort, Channel);
    // The card normally converts within microseconds; a card that never sets its ready bit must not hang the
    // program, so the wait is bounded.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ReadyWaitMs);
    // Busy-polls the status port. Only the deadline check ends a wait for a card that never
    // becomes ready.
    while (!(ports.read(AdCardPorts::StatusPort) & AdCardPorts::ReadyBit)) {
        if (std::chrono::steady_clock::now() > deadline)
            throw EAdCardError(QStringLiteral("the A/D card did not finish a sample of channel %1").arg(Channel));
    }
    // The low byte is read before the high byte; both go unchanged to Inner::sampleValue.
    const uint8_t low = ports.read(AdCardPorts::LowPort);
    const uint8_t high = ports.read(AdCardPorts::HighPort);
    return Inner::sampleValue(low, high);
}

double TReadInnerCheakdata::ReadInnerChannel(uint8_t Channel)
{
    SystemAdCardPorts ports;
    return ReadInnerChannel(ports, Channel);
}
