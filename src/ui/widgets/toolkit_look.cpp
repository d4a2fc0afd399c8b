#include "ui/widgets/toolkit_look.h"

#include <wx/settings.h>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

namespace pv::ui {

namespace {
#ifdef __WXGTK__
// GTK's settings object, from the GTK library the toolkit already runs on (its headers are not
// needed for two calls).
struct GtkSettingsCalls {
    using GetDefault = void* (*)();
    using Access = void (*)(void*, const char*, ...);
    GetDefault getDefault = reinterpret_cast<GetDefault>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    Access get = reinterpret_cast<Access>(dlsym(RTLD_DEFAULT, "g_object_get"));
    Access set = reinterpret_cast<Access>(dlsym(RTLD_DEFAULT, "g_object_set"));
    using Free = void (*)(void*);
    Free free = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "g_free"));
    void* Settings() const { return getDefault && get && set && free ? getDefault() : nullptr; }
};
constexpr const char* PREFER_DARK = "gtk-application-prefer-dark-theme";
#endif

struct DesktopLook {
    bool dark = false;
    int preferDark = 0;  // the toolkit's setting as the desktop gave it (a gboolean)
};

const DesktopLook& Desktop() {
    static const DesktopLook DESKTOP = [] {
        DesktopLook desktop;
        desktop.dark = wxSystemSettings::GetAppearance().IsDark();
#ifdef __WXGTK__
        GtkSettingsCalls gtk;
        if (void* settings = gtk.Settings()) gtk.get(settings, PREFER_DARK, &desktop.preferDark, nullptr);
#endif
        return desktop;
    }();
    return DESKTOP;
}
}  // namespace

bool DesktopPrefersDark() { return Desktop().dark; }

bool UseDarkToolkit(bool dark) {
#ifdef __WXGTK__
    const DesktopLook& desktop = Desktop();
    GtkSettingsCalls gtk;
    void* settings = gtk.Settings();
    if (!settings) return false;
    const int wanted = dark || desktop.preferDark ? 1 : 0;
    int now = 0;
    gtk.get(settings, PREFER_DARK, &now, nullptr);
    if (now == wanted) return false;
    gtk.set(settings, PREFER_DARK, wanted, nullptr);
    // The toolkit's colours as wxWidgets keeps them are read again on a change of theme: the same
    // theme set again tells it.
    char* theme = nullptr;
    gtk.get(settings, "gtk-theme-name", &theme, nullptr);
    if (theme) {
        gtk.set(settings, "gtk-theme-name", theme, nullptr);
        gtk.free(theme);
    }
    return true;
#else
    (void)dark;
    return false;
#endif
}

}  // namespace pv::ui
