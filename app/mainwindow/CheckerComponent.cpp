/*
 * Wraps one instrument-driver object and gives the main window the InstrumentComponent interface,
 * turning its integer settings into the driver's enums. The constructor fixes the driver's
 * settings and leaves it inactive; setters are meant to be applied before Activate. Most
 * operations forward a single call to the driver. Only the channel query, the driver-type and
 * port-type setters, the series numbering and the port reset add checks or steps of their own. The
 * same driver object also serves as the events table the main window fills in.
 */
#include "app/mainwindow/CheckerComponent.h"

#include "foundation/settings/PublicUnit.h"
#include "instruments/DATAChecker.h"
#include "instruments/links/SerialLink.h"

// The driver is created here and owned for the component's whole life, so every forwarding call
// below can dereference checker_ without a null check.
CheckerComponent::CheckerComponent()
    : checker_(std::make_unique<TgzDATAChecker>())
{
    checker_->setObjectName(QStringLiteral("DATAChecker1"));
    checker_->setNumPerGet(12);
    checker_->setSeriesDriverNum(2);
    checker_->setOverTimeLength(5000);
    checker_->setComDataDebug(false);
}

// Deactivation can throw, for example when the driver refuses it, and an exception leaving a
// destructor would end the program. Any failure is swallowed here, and the driver is then
// destroyed as it stands.
CheckerComponent::~CheckerComponent()
{
    // Closing the links must not throw out of the destructor; a refused deactivation leaves nothing to do.
    try {
        checker_->setActive(false);
    } catch (...) {
    }
}

int CheckerComponent::DriverType() const
{
    return static_cast<int>(checker_->DriverType());
}

bool CheckerComponent::ChannelOpened(int channel) const
{
    // Channels are numbered from 1 here and from 0 in the driver: channel 3 asks about TChannelID
    // 2. Any channel outside 1..8 reads as closed without asking the driver.
    if (channel < 1 || channel > 8)
        return false;
    return checker_->ChannelOpened(static_cast<TChannelID>(channel - 1));
}

void CheckerComponent::Activate()
{
    checker_->setActive(true);
}

void CheckerComponent::Deactivate()
{
    checker_->setActive(false);
}

bool CheckerComponent::Active() const
{
    return checker_->Active();
}

void CheckerComponent::OpenChannel(int channel)
{
    checker_->OpenChannel(channel);
}

void CheckerComponent::CloseChannel(int channel)
{
    checker_->CloseChannel(channel);
}

int CheckerComponent::RefusedFrames() const
{
    return checker_->RefusedFrames();
}

void CheckerComponent::setDriverType(int ordinal)
{
    // driverTypeFromOrdinal yields nothing for an ordinal it does not know. The driver is left
    // unchanged, and the caller gets ECheckdateError naming the ordinal.
    const auto type = driverTypeFromOrdinal(ordinal);
    if (!type)
        throw ECheckdateError(QStringLiteral("Unknown driver type %1").arg(ordinal));
    checker_->setDriverType(*type);
}

void CheckerComponent::setCommport(const QString &port)
{
    checker_->setCommport(port);
}

QString CheckerComponent::Commport() const
{
    return checker_->Commport();
}

void CheckerComponent::setRetryNum(int count)
{
    checker_->setRetryNum(count);
}

void CheckerComponent::setSocketPort(int port)
{
    checker_->setSocketPort(port);
}

void CheckerComponent::setPortType(int type)
{
    // Only 0, 1 and 2 map onto TPortType. Any other value is refused before the cast, so no
    // out-of-range enum value reaches the driver.
    if (type < 0 || type > 2)
        throw ECheckdateError(QStringLiteral("Unknown port type %1").arg(type));
    checker_->setPortType(static_cast<TPortType>(type));
}

bool CheckerComponent::ComDataDebug() const
{
    return checker_->ComDataDebug();
}

QString CheckerComponent::LinkFault() const
{
    return checker_->LinkFault();
}

TDATACheckerEvents &CheckerComponent::events()
{
    // The driver itself holds the event handlers, so handlers the main window assigns through this
    // reference act on the driver directly.
    return *checker_;
}

void CheckerComponent::SendText(const QString &text)
{
    checker_->SendText(text);
}

void CheckerComponent::SendMK3Link() { checker_->SendMK3Link(); }
void CheckerComponent::SendMK3Read() { checker_->SendMK3Read(); }
void CheckerComponent::SendMK3Stop() { checker_->SendMK3Stop(); }
void CheckerComponent::SetMK3ShakeSpeed(int speed) { checker_->SetMK3ShakeSpeed(speed); }
void CheckerComponent::SendMK3Shake(const QString &seconds) { checker_->SendMK3Shake(seconds); }
void CheckerComponent::SendDNM9602Link() { checker_->SendDNM9602Link(); }
void CheckerComponent::SendDNM9602Release() { checker_->SendDNM9602Release(); }
void CheckerComponent::ImportDG5033AFile() { checker_->ImportDG5033AFile(); }
void CheckerComponent::SendKHBST360Measure() { checker_->SendKHBST360Measure(); }
void CheckerComponent::SendHZTM96HLink() { checker_->SendHZTM96HLink(); }
void CheckerComponent::SendHZTM96HMeasure(uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, uint8_t p5)
{
    checker_->SendHZTM96HMeasure(p1, p2, p3, p4, p5);
}
void CheckerComponent::SendSF510Read(int mode) { checker_->SendSF510Read(mode); }
void CheckerComponent::SendSF510Stop() { checker_->SendSF510Stop(); }
void CheckerComponent::SendSF510Shake(int mode, int time) { checker_->SendSF510Shake(mode, time); }

void CheckerComponent::LinkOptizen2120() { checker_->LinkOptizen2120(); }
void CheckerComponent::LinkOptizen2120A() { checker_->LinkOptizen2120A(); }
void CheckerComponent::MeasureOptizen2120(const QString &item, const QString &channels)
{
    checker_->MeasureOptizen2120(item, channels);
}
void CheckerComponent::MeasureOptizen2120A(const QString &item, const QString &channels)
{
    checker_->MeasureOptizen2120A(item, channels);
}
void CheckerComponent::QueryOptizen2120AUnit(const QString &item) { checker_->QueryOptizen2120AUnit(item); }
bool CheckerComponent::OptizenPending() { return checker_->OptizenPending(); }
void CheckerComponent::ClearOptizenPending() { checker_->ClearOptizenPending(); }

// The driver type can only be changed while the driver is inactive, so the driver is stopped
// first. It is then switched to the four-channel series type and started again. The series number
// is sent only if activation succeeded; otherwise the call ends silently with the driver inactive.
void CheckerComponent::NumberSeriesTester(int number)
{
    if (checker_->Active())
        checker_->setActive(false);
    checker_->setDriverType(TDriverType::FourChannelsSeries);
    checker_->setActive(true);
    if (checker_->Active())
        checker_->SetSeriesNumber(number);
}

void CheckerComponent::SendGDYN308SLink() { checker_->SendGDYN308SLink(); }
void CheckerComponent::ReadGDYN308SRecords() { checker_->ReadGDYN308SRecords(); }
void CheckerComponent::ReadQELDRecords(const QString &fromDate, const QString &toDate)
{
    checker_->ReadQELDRecords(fromDate, toDate);
}
void CheckerComponent::SendQELDTENComplete() { checker_->SendQELDTENComplete(); }
void CheckerComponent::PollYXXPR8T() { checker_->PollYXXPR8T(); }
void CheckerComponent::SendYXXPR8TBlank() { checker_->SendYXXPR8TBlank(); }
void CheckerComponent::SendYXXPR8TConnect() { checker_->SendYXXPR8TConnect(); }
void CheckerComponent::SendYXXPR8TLoadRequest() { checker_->SendYXXPR8TLoadRequest(); }
void CheckerComponent::ReadYXXPR8TRecords(int first, int last) { checker_->ReadYXXPR8TRecords(first, last); }
void CheckerComponent::ReadPR202Results() { checker_->ReadPR202Results(); }
void CheckerComponent::ReadPR202C10Results() { checker_->ReadPR202C10Results(); }

bool CheckerComponent::ResetPortDevice()
{
    // A reset only makes sense for a serial port. Any other port type returns false without
    // touching the system, as does a port the system refuses to reset.
    if (checker_->PortType() != TPortType::comm)
        return false;
    return ResetSerialPortDevice(SerialLink::systemPortName(checker_->Commport()));
}
