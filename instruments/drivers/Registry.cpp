// The driver families that have landed, one line each.
#include "instruments/drivers/Anc.h"
#include "instruments/drivers/DNM9602.h"
#include "instruments/drivers/Driver.h"
#include "instruments/drivers/Dy1000.h"
#include "instruments/drivers/FourChannels.h"
#include "instruments/drivers/FourChannelsSeries.h"
#include "instruments/drivers/Gdyn.h"
#include "instruments/drivers/HZTM96H.h"
#include "instruments/drivers/Inner.h"
#include "instruments/drivers/KHBSt360.h"
#include "instruments/drivers/Krvz517h.h"
#include "instruments/drivers/LiquidCrystal.h"
#include "instruments/drivers/MK3.h"
#include "instruments/drivers/NORVEXM96.h"
#include "instruments/drivers/NorvexPs.h"
#include "instruments/drivers/Optizen.h"
#include "instruments/drivers/Outer.h"
#include "instruments/drivers/Pr202.h"
#include "instruments/drivers/Qeld.h"
#include "instruments/drivers/Rcl200.h"
#include "instruments/drivers/Rp410.h"
#include "instruments/drivers/RuiXin.h"
#include "instruments/drivers/SF510.h"
#include "instruments/drivers/SafeDa.h"
#include "instruments/drivers/Spr88.h"
#include "instruments/drivers/Xmla.h"
#include "instruments/drivers/Yxxpr8t.h"

#include <algorithm>

// Built once, on the first call, as a function-local static. Each entry names a family, the types
// it serves and its factory. The factory receives the type, so one factory can serve several
// types; Qeld, for instance, picks its layout from it.
const std::vector<DriverFamily> &driverFamilies()
{
    // Each type is meant to appear in only one entry; a second listing would never be reached by
    // familyOf, because the first match wins.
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
        {"RuiXin", {TDriverType::RuiXin2, TDriverType::RuiXin8}, &makeRuiXinDriver},
        {"Rcl200", {TDriverType::RCL200C2}, &makeRcl200Driver},
        {"Yxxpr8t", {TDriverType::YXXPR8T}, &makeYxxpr8tDriver},
        {"Xmla", {TDriverType::XMLA}, &makeXmlaDriver},
        {"Gdyn", {TDriverType::GDYN308S, TDriverType::GDYNJN08, TDriverType::GDYN106SD}, &makeGdynDriver},
        {"Krvz517h", {TDriverType::KRVZ517H}, &makeKrvz517hDriver},
        {"SafeDa", {TDriverType::SAFTDAXT16KJ2}, &makeSafeDaDriver},
        {"NorvexPs", {TDriverType::NORVEXPS}, &makeNorvexPsDriver},
        {"Qeld", {TDriverType::QELDSJ, TDriverType::QELD24C, TDriverType::QELDTEN}, &makeQeldDriver},
        {"LiquidCrystal", {TDriverType::LiquidCrystal}, &makeLiquidCrystalDriver},
        {"Rp410", {TDriverType::RP410}, &makeRp410Driver},
        {"Pr202", {TDriverType::PR202, TDriverType::PR202C10}, &makePr202Driver},
        {"Dy1000", {TDriverType::DY1000}, &makeDy1000Driver},
        {"Optizen", {TDriverType::Optizen2120, TDriverType::Optizen2120A}, &makeOptizenDriver},
        {"Spr88", {TDriverType::SPR88C, TDriverType::SPR88}, &makeSpr88Driver},
        {"Anc", {TDriverType::ANC}, &makeAncDriver},
    };
    return families;
}

// Linear search in table order. The first family listing the type wins, and the returned pointer
// points into the static table, so it stays valid after the call returns.
static const DriverFamily *familyOf(TDriverType type)
{
    for (const DriverFamily &family : driverFamilies())
        if (std::find(family.types.begin(), family.types.end(), type) != family.types.end())
            return &family;
    return nullptr;
}

// Yields nullptr for a type that no family lists, so callers must check the result before using
// it.
std::unique_ptr<Driver> makeDriver(TDriverType type)
{
    const DriverFamily *family = familyOf(type);
    // The factory gets the type back: QELD24C reaches makeQeldDriver, which then selects the
    // 99-byte live layout.
    return family ? family->make(type) : nullptr;
}

// Uses the same lookup as makeDriver, so a true result here means makeDriver finds a factory for
// the type.
bool driverImplemented(TDriverType type)
{
    return familyOf(type) != nullptr;
}
