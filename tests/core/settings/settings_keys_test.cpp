// The declarations of the settings keys: every default and factory value lies within the key's
// range or choices (except a default that marks a missing key, which must lie outside), no key
// is declared twice, and the codes the ranges name are those the program uses.
#include "core/settings/keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/codec/encode.h"
#include "core/image/scale.h"
#include "core/settings/editor_keys.h"
#include "core/settings/hotkey_value.h"

namespace pelko {
namespace {

std::string nameOf(const auto& key) {
    return std::string(key.section) + "/" + std::string(key.name);
}

// Every key of settings.ini.
std::vector<const keys::IntKey*> settingsIntKeys() {
    std::vector<const keys::IntKey*> all{
        &keys::sshk,
        &keys::screenbgcolor,
        &keys::wct,
        &keys::jcq,
        &keys::startx,
        &keys::starty,
        &keys::rwidth,
        &keys::rheight,
        &keys::imgwidth,
        &keys::imgheight,
        &keys::imgpercent,
        &keys::gifcomp,
        &keys::watermarkTop,
        &keys::watermarkLeft,
        &keys::watermarkDirection,
        &keys::watermarkHtype,
        &keys::watermarkVtype,
        &keys::scalingWidth,
        &keys::scalingHeight,
        &keys::scalingStype,
        &keys::formatFr,
        &keys::gifmethod,
        &keys::jpegquality,
        &keys::rotateAngle,
        &keys::rotateRtype,
        &keys::ssnum,
        &keys::annotateColor,
        &keys::annotateWidth,
        &keys::notifyEnabled,
    };
    for (const keys::IntKey& k : keys::hotkeySlots) {
        all.push_back(&k);
    }
    return all;
}
const std::vector<const keys::StringKey*> kSettingsStringKeys{
    &keys::saveto,
    &keys::saveas,
    &keys::skin,
    &keys::language,
    &keys::exteditor,
    &keys::screensfilename,
    &keys::watermarkImagefile,
};
const std::vector<const keys::BoolKey*> kSettingsBoolKeys{
    &keys::ssreccursor,     &keys::runww,
    &keys::runmm,           &keys::minimizewc,
    &keys::useskins,        &keys::openeditor,
    &keys::showhint,        &keys::saveac,
    &keys::clipboardac,     &keys::paintac,
    &keys::ftpac,           &keys::email,
    &keys::watermarkEnable, &keys::watermarkTransparent,
    &keys::scalingEnable,   &keys::bindinghint,
};
// Every number key of the editor's editor.ini.
const std::vector<const keys::IntKey*> kEditorIntKeys{
    &editorkeys::scalingWidth,   &editorkeys::scalingHeight,  &editorkeys::scalingStype,
    &editorkeys::watermarkTop,   &editorkeys::watermarkLeft,  &editorkeys::watermarkDirection,
    &editorkeys::watermarkHtype, &editorkeys::watermarkVtype, &editorkeys::rotateAngle,
    &editorkeys::rotateRtype,
};

TEST(SettingsKeys, DefaultsAndFactoryValuesLieInTheirRanges) {
    for (const auto& [keyList, hasFactory] :
         {std::pair{settingsIntKeys(), true}, std::pair{kEditorIntKeys, false}}) {
        for (const keys::IntKey* k : keyList) {
            SCOPED_TRACE(nameOf(*k));
            EXPECT_LE(k->range.min, k->range.max);
            // editor.ini has no factory values (its factory repeats the default).
            EXPECT_TRUE(!hasFactory || k->range.contains(k->factory)) << k->factory;
            // A default that marks a missing key is one no stored value of the program has.
            EXPECT_NE(k->range.contains(k->def), k->defMarksMissing) << k->def;
        }
    }
    for (const keys::StringKey* k : kSettingsStringKeys) {
        SCOPED_TRACE(nameOf(*k));
        EXPECT_TRUE(k->allows(k->def)) << k->def;
        EXPECT_TRUE(k->allows(k->factory)) << k->factory;
    }
    EXPECT_TRUE(keys::saveas.allows("png"));
    EXPECT_FALSE(keys::saveas.allows("tif"));
    EXPECT_TRUE(keys::skin.allows("any skin"));  // skins can be added: any name
}

TEST(SettingsKeys, NoKeyIsDeclaredTwice) {
    std::set<std::pair<std::string_view, std::string_view>> seen;
    auto add = [&seen](const auto& k) {
        EXPECT_TRUE(seen.insert({k.section, k.name}).second) << nameOf(k);
    };
    for (const keys::IntKey* k : settingsIntKeys()) {
        add(*k);
    }
    for (const keys::StringKey* k : kSettingsStringKeys) {
        add(*k);
    }
    for (const keys::BoolKey* k : kSettingsBoolKeys) {
        add(*k);
    }
}

TEST(SettingsKeys, RangesNameTheCodesTheProgramUses) {
    EXPECT_EQ(keys::kScalingKinds.min, kScalePercent);
    EXPECT_EQ(keys::kScalingKinds.max, kScalePixels);
    EXPECT_EQ(keys::kGifMethods.min, kGifMethodLzw);
    EXPECT_EQ(keys::kGifMethods.max, kGifMethodRle);
    EXPECT_EQ(keys::formatFr.range.max, std::int32_t(keys::saveas.choices.size()));
    EXPECT_EQ(std::uint32_t(keys::kHotkeyValues.max),
              joinHotKey({MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN, 0xFF}));
    // Ranges hold their values, or the nearest end.
    constexpr keys::IntRange quality = keys::jcq.range;
    EXPECT_EQ(quality.clamp(0), 1);
    EXPECT_EQ(quality.clamp(55), 55);
    EXPECT_EQ(quality.clamp(101), 100);
}

}  // namespace
}  // namespace pelko
