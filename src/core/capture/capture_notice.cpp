/*
 * Turns a finished capture into a desktop notice. captureAnnounced sets the pipeline's onPicture
 * to take a thumbnail of the final picture, runs the capture, clears the hook, then asks
 * describeCapture what to say and hands the result to the notifier. Without a notifier the
 * pipeline runs with no hook and no notice.
 */
#include "core/capture/capture_notice.h"

#include <algorithm>

#include "core/settings/key_access.h"

namespace pelko {

Thumbnail makeThumbnail(const Bitmap& bitmap, int maxSide) {
    Thumbnail t;
    if (bitmap.width() <= 0 || bitmap.height() <= 0) {
        return t;
    }
    const int longer = std::max(bitmap.width(), bitmap.height());
    // A 1920x1080 picture with maxSide 256 gets factor 256/1920 and a 256x144 thumbnail; a 100x50
    // picture keeps factor 1 and its own size.
    const double factor = longer > maxSide ? double(maxSide) / longer : 1.0;
    // The floor of 1 keeps a very thin picture visible: 4000x2 becomes 256x1, not 256x0.
    t.width = std::max(1, int(bitmap.width() * factor));
    t.height = std::max(1, int(bitmap.height() * factor));
    t.rgb.reserve(std::size_t(t.width) * std::size_t(t.height) * 3);
    for (int y = 0; y < t.height; ++y) {
        // Nearest-neighbour sampling: thumbnail row y reads source row y*height/t.height. The
        // product is taken in 64 bits so large pictures cannot overflow int.
        const int sy = int((std::int64_t(y) * bitmap.height()) / t.height);
        for (int x = 0; x < t.width; ++x) {
            const int sx = int((std::int64_t(x) * bitmap.width()) / t.width);
            const Rgb c = bitmap.colorAt(sx, sy);
            t.rgb.insert(t.rgb.end(), {c.r, c.g, c.b});
        }
    }
    return t;
}

bool notificationsEnabled(const IniFile& settings) {
    return read(settings, keys::notifyEnabled) != 0;
}

std::optional<CaptureNotice> describeCapture(const CaptureResult& result,
                                             const OutputTargets& outputs, Thumbnail picture) {
    if (result.cancelled) {
        return std::nullopt;
    }
    CaptureNotice notice;
    notice.picture = std::move(picture);
    if (!result.files.empty()) {
        const std::string& file = result.files.front();
        // Only the first file is named. For "/tmp/a.png" the body is "a.png in /tmp/"; a name with
        // no slash is shown whole.
        const std::size_t slash = file.rfind('/');
        notice.summary = "Screenshot saved";
        notice.body = slash == std::string::npos
                          ? file
                          : file.substr(slash + 1) + " in " + file.substr(0, slash + 1);
        if (outputs.clipboard) {
            notice.body += ", and copied to the clipboard";
        }
        notice.file = file;
        return notice;
    }
    if (outputs.clipboard) {
        notice.summary = "Screenshot copied";
        notice.body = "The picture is on the clipboard";
        return notice;
    }
    return std::nullopt;
}

CaptureResult captureAnnounced(CapturePipeline& pipeline, unsigned mode, Notifier* notifier,
                               const OutputTargets& outputs) {
    if (!notifier) {
        return pipeline.capture(mode);
    }
    Thumbnail picture;
    // The pipeline calls onPicture after scaling and watermarking, so the thumbnail shows the same
    // picture the outputs receive.
    pipeline.onPicture = [&](const Bitmap& bitmap) { picture = makeThumbnail(bitmap); };
    CaptureResult result = pipeline.capture(mode);
    pipeline.onPicture = nullptr;
    // No notice is shown after a cancel, or after a run that neither saved a file nor copied to
    // the clipboard.
    if (auto notice = describeCapture(result, outputs, std::move(picture))) {
        notifier->show(*notice);
    }
    return result;
}

}  // namespace pelko
