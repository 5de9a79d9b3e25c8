// The driver families that have landed, one line each.
#include "instruments/drivers/DNM9602.h"
#include "instruments/drivers/Driver.h"
#include "instruments/drivers/FourChannels.h"
#include "instruments/drivers/FourChannelsSeries.h"
#include "instruments/drivers/HZTM96H.h"
#include "instruments/drivers/Inner.h"
#include "instruments/drivers/KHBSt360.h"
#include "instruments/drivers/MK3.h"
#include "instruments/drivers/NORVEXM96.h"
#include "instruments/drivers/Outer.h"
#include "instruments/drivers/SF510.h"

#include <algorithm>

const std::vector<DriverFamily> &driverFamilies()
{
    static const std::vector<DriverFamily> families = {
        {"Inner", {TDriverType::Inner}, &makeInnerDriver},
        {"Outer", {TDriverType::Outer}, &makeOuterDriver},
        {"FourChannels", {TDriverType::FourChannels, TDriverType::EightChannels}, &makeFourChannelsDriver},
        {"FourChannelsSeries", {TDriverType::FourChannelsSeries}, &makeFourChannelsSeriesDriver},
        {"MK3", {TDriverType::MK3}, &makeMK3Driver},
        {"DNM9602", {TDriverType::DNM9602, TDriverType::DNM9602OLD}, &makeDNM9602Driver},
        {"KHBSt360", {TDriverType::KHBSt360}, &makeKHBSt360Driver},
        {"HZTM96H", {TDriverType::HZTM96H}, &makeHZTM96HDriver},
        {"SF510", {TDriverType::SF510}, &makeSF510Driver},
        {"NORVEXM96", {TDriverType::NORVEXM96}, &makeNORVEXM96Driver},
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
