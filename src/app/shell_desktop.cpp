/*
 * Fills the tray program's shell services that both display systems share: paths, a prepared
 * scratch folder, autostart, launching, mail, FTP uploaders and notifications. It also installs
 * the factory for window outputs. A platform shell calls desktopServices first, then sets its own
 * services, and calls setWindowOutputs last.
 */
#include "app/shell_desktop.h"

#include "app/tray_program.h"
#include "platform/desktop/detached_process.h"
#include "platform/desktop/scratch_dir.h"
#include "platform/net/ftp_uploader.h"

#include "ui/settings/output_settings.h"
#include "ui/shell/main_window.h"
#include "ui/shell/window_outputs.h"

namespace pelko {

ShellServices desktopServices(const ProgramPaths& paths, const std::string& executable,
                              Autostart& autostart, Mailer& mailer, Notifier& notifier) {
    ShellServices s;
    s.paths = paths;
    s.scratchDir = scratchDirPath();
    prepareScratchDir(s.scratchDir);
    s.executablePath = executable;
    // The next session starts the program with the same program folder.
    s.setAutostart = [&autostart, executable, home = homeArguments(paths)](bool on) {
        // autostart is captured by reference, so the Autostart object must outlive the services
        // that hold this function.
        autostart.set(on, executable, home);
    };
    s.launchProgram = launchProgram;
    s.mailer = &mailer;
    s.makeUploader = ftpUploaders();
    s.notifier = &notifier;
    return s;
}

void setWindowOutputs(ShellServices& s) {
    // s is captured by value, so services set on the caller's copy after this call never reach the
    // outputs the factory makes.
    s.makeOutputs = [s](QWidget* owner, std::function<std::int32_t()> jpegQuality) {
        std::function<void()> formatSettings;
        // Only a MainWindow owner gets a way to open the file-format settings; any other owner
        // leaves formatSettings empty.
        if (auto* form = dynamic_cast<MainWindow*>(owner)) {
            formatSettings = [form] { form->openOutputSettings(OutputSettingsDialog::FileFormat); };
        }
        return std::unique_ptr<CaptureOutputs>(std::make_unique<WindowOutputs>(
            s, std::move(jpegQuality), owner, std::move(formatSettings)));
    };
}

}  // namespace pelko
