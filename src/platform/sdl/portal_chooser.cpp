#include "platform/sdl/portal_chooser.h"

#include <dlfcn.h>
#include <gio/gio.h>
#include <libportal/portal.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <type_traits>

namespace twd3 {
namespace {

// libportal and the GLib calls it needs, found in the library loaded for it (which brings GIO).
struct Portal {
  decltype(&xdp_portal_new) portalNew = nullptr;
  decltype(&xdp_portal_open_file) openFile = nullptr;
  decltype(&xdp_portal_open_file_finish) openFileFinish = nullptr;
  decltype(&g_bus_get_sync) busGetSync = nullptr;
  decltype(&g_dbus_connection_call_sync) callSync = nullptr;
  decltype(&g_variant_new_parsed) variantNewParsed = nullptr;
  decltype(&g_variant_get) variantGet = nullptr;
  decltype(&g_variant_lookup) variantLookup = nullptr;
  decltype(&g_variant_unref) variantUnref = nullptr;
  decltype(&g_object_unref) objectUnref = nullptr;
  decltype(&g_error_free) errorFree = nullptr;
  decltype(&g_free) free = nullptr;
  decltype(&g_filename_from_uri) filenameFromUri = nullptr;
  decltype(&g_main_context_iteration) iterate = nullptr;
  decltype(&g_variant_iter_next) iterNext = nullptr;
  decltype(&g_variant_iter_free) iterFree = nullptr;
  decltype(&g_cancellable_new) cancellableNew = nullptr;
  decltype(&g_cancellable_cancel) cancel = nullptr;
  bool loaded = false;

  Portal() {
    void* lib = dlopen("libportal.so.1", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) return;
    bool all = true;
    auto find = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(lib, name));
      all = all && function != nullptr;
    };
    find(portalNew, "xdp_portal_new");
    find(openFile, "xdp_portal_open_file");
    find(openFileFinish, "xdp_portal_open_file_finish");
    find(busGetSync, "g_bus_get_sync");
    find(callSync, "g_dbus_connection_call_sync");
    find(variantNewParsed, "g_variant_new_parsed");
    find(variantGet, "g_variant_get");
    find(variantLookup, "g_variant_lookup");
    find(variantUnref, "g_variant_unref");
    find(objectUnref, "g_object_unref");
    find(errorFree, "g_error_free");
    find(free, "g_free");
    find(filenameFromUri, "g_filename_from_uri");
    find(iterate, "g_main_context_iteration");
    find(iterNext, "g_variant_iter_next");
    find(iterFree, "g_variant_iter_free");
    find(cancellableNew, "g_cancellable_new");
    find(cancel, "g_cancellable_cancel");
    loaded = all;
  }
};

const Portal& Library() {
  static const Portal library;
  return library;
}

// Whether the session bus has the portal running, or can start it.
bool PortalOnBus(const Portal& p, GDBusConnection* bus) {
  auto ask = [&](const char* method, const char* args) -> GVariant* {
    GError* error = nullptr;
    GVariant* reply =
        p.callSync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                   method, args ? p.variantNewParsed(args) : nullptr, nullptr,
                   G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
    if (error != nullptr) p.errorFree(error);
    return reply;
  };
  bool owned = false;
  if (GVariant* reply = ask("NameHasOwner", "('org.freedesktop.portal.Desktop',)")) {
    gboolean has = FALSE;
    p.variantGet(reply, "(b)", &has);
    p.variantUnref(reply);
    owned = has;
  }
  if (owned) return true;
  bool activatable = false;
  if (GVariant* reply = ask("ListActivatableNames", nullptr)) {
    GVariantIter* names = nullptr;
    p.variantGet(reply, "(as)", &names);
    const gchar* name = nullptr;
    while (names != nullptr && p.iterNext(names, "&s", &name)) {
      if (std::strcmp(name, "org.freedesktop.portal.Desktop") == 0) activatable = true;
    }
    if (names != nullptr) p.iterFree(names);
    p.variantUnref(reply);
  }
  return activatable;
}

}  // namespace

struct PortalChooser::State {
  XdpPortal* portal = nullptr;
  GCancellable* cancellable = nullptr;
  bool pending = false;
  bool answered = false;
  std::filesystem::path chosen;

  static void Done(GObject* source, GAsyncResult* result, gpointer data) {
    const Portal& p = Library();
    auto* state = static_cast<State*>(data);
    GError* error = nullptr;
    GVariant* reply = p.openFileFinish(reinterpret_cast<XdpPortal*>(source), result, &error);
    if (error != nullptr) p.errorFree(error);
    if (reply != nullptr) {
      const gchar** uris = nullptr;
      if (p.variantLookup(reply, "uris", "^a&s", &uris) && uris != nullptr && uris[0] != nullptr) {
        if (gchar* file = p.filenameFromUri(uris[0], nullptr, nullptr)) {
          state->chosen = file;
          p.free(file);
        }
      }
      p.free(uris);
      p.variantUnref(reply);
    }
    state->pending = false;
    state->answered = true;
  }
};

PortalChooser::PortalChooser() : state_(std::make_unique<State>()) {}

PortalChooser::~PortalChooser() {
  const Portal& p = Library();
  if (state_->pending) {
    // The chooser still open is closed, and its callback, which holds the state, runs first.
    p.cancel(state_->cancellable);
    for (int i = 0; i < 200 && state_->pending; ++i) {
      if (!p.iterate(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (state_->cancellable != nullptr) p.objectUnref(state_->cancellable);
  if (state_->portal != nullptr) p.objectUnref(state_->portal);
}

bool PortalChooser::Open(bool scenario, const std::string& title) {
  if (state_->pending) return true;
  const Portal& p = Library();
  if (!p.loaded) return false;
  if (state_->portal == nullptr) {
    // libportal takes the session bus for granted; it is looked for first.
    GError* error = nullptr;
    GDBusConnection* bus = p.busGetSync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (error != nullptr) p.errorFree(error);
    if (bus == nullptr) return false;
    const bool there = PortalOnBus(p, bus);
    p.objectUnref(bus);
    if (!there) return false;
    state_->portal = p.portalNew();
    if (state_->portal == nullptr) return false;
    state_->cancellable = p.cancellableNew();
  }
  GVariant* filters = scenario
                          ? p.variantNewParsed(
                                "[('ゲームの 0.txt / 0.scp', [(uint32 0, '0.txt'), "
                                "(uint32 0, '0.TXT'), (uint32 0, '0.scp'), (uint32 0, '0.SCP')])]")
                          : p.variantNewParsed(
                                "[('ディスクイメージ', [(uint32 0, '*.cue'), (uint32 0, '*.ccd'), "
                                "(uint32 0, '*.mds'), (uint32 0, '*.iso'), (uint32 0, '*.bin'), "
                                "(uint32 0, '*.img'), (uint32 0, '*.mdf'), (uint32 0, '*.CUE'), "
                                "(uint32 0, '*.CCD'), (uint32 0, '*.MDS'), (uint32 0, '*.ISO'), "
                                "(uint32 0, '*.BIN'), (uint32 0, '*.IMG'), (uint32 0, '*.MDF')])]");
  state_->answered = false;
  state_->chosen.clear();
  state_->pending = true;
  p.openFile(state_->portal, nullptr, title.c_str(), filters, nullptr, nullptr,
             XDP_OPEN_FILE_FLAG_NONE, state_->cancellable, &State::Done, state_.get());
  return true;
}

bool PortalChooser::Pending() const {
  return state_->pending;
}

bool PortalChooser::Answered(std::filesystem::path* chosen) {
  const Portal& p = Library();
  if (p.loaded) {
    for (int i = 0; i < 64 && p.iterate(nullptr, FALSE); ++i) {
    }
  }
  if (!state_->answered) return false;
  state_->answered = false;
  *chosen = state_->chosen;
  return true;
}

}  // namespace twd3
