/*
 * Reads and writes the editor's last annotation colour and line width, cleaning up stored values
 * as they are read.
 */
#include "core/settings/annotate_choices.h"

#include "core/settings/key_access.h"

namespace pelko {

AnnotateChoices readAnnotateChoices(const IniFile& settings) {
    AnnotateChoices out;
    const std::int32_t color = read(settings, keys::annotateColor);
    // Only the low 24 bits are kept, which drops any byte above 0x00BBGGRR.
    out.color = fromColorRef(ColorRef(color) & 0xFFFFFF);
    const std::int32_t width = read(settings, keys::annotateWidth);
    // A width outside 1 to 20 becomes the default 3, not the nearest bound.
    out.width = keys::annotateWidth.range.contains(width) ? width : keys::annotateWidth.def;
    return out;
}

void writeAnnotateChoices(IniFile& settings, const AnnotateChoices& choices) {
    IniFile::Batch batch(settings);
    write(settings, keys::annotateColor, std::int32_t(toColorRef(choices.color)));
    write(settings, keys::annotateWidth, choices.width);
    batch.commit();
}

}  // namespace pelko
