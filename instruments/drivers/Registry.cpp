// The driver families that have landed, one line each.
#include "instruments/drivers/Driver.h"
#include "instruments/drivers/FourChannels.h"
#include "instruments/drivers/FourChannelsSeries.h"
#include "instruments/drivers/Inner.h"
#include "instruments/drivers/Outer.h"

#include <algorithm>

const std::vector<DriverFamily> &driverFamilies()
{
    static const std::vector<DriverFamily> families = {
        {"Inner", {TDriverType::Inner}, &makeInnerDriver},
        {"Outer", {TDriverType::Outer}, &makeOuterDriver},
        {"FourChannels", {TDriverType::FourChannels, TDriverType::EightChannels}, &makeFourChannelsDriver},
        {"FourChannelsSeries", {TDriverType::FourChannelsSeries}, &makeFourChannelsSeriesDriver},
    };
    return families;
}

static const DriverFamily *familyOf(TDriverType type)
{
    for (const DriverFamily &family : driverFamilies())
        if (std::find(family.types.begin(), family.types.end(), type) != family.types.end())
            return &family;
    return nullptr;
}

std::unique_ptr<Driver> makeDriver(TDriverType type)
{
    const DriverFamily *family = familyOf(type);
    return family ? family->make(type) : nullptr;
}

bool driverImplemented(TDriverType type)
{
    return familyOf(type) != nullptr;
}
