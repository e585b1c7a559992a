// Every libjack function the backend uses, forwarded to the library opened at run time.

#include "midi/jack/JackLibrary.h"

#include "midi/SharedLibrary.h"

// The forwarders stay inside the program: libjack never binds its own calls to them.
#pragma GCC visibility push(hidden)
#include <jack/jack.h>
#include <jack/midiport.h>
#pragma GCC visibility pop

#include <dlfcn.h>
#include <utility>

namespace {

// Guards lastMessage, since libjack may report an error from a thread of its own while another
// takes the message.
std::mutex messageLock;
std::string lastMessage;

// Keeps only the newest error, in place of libjack printing it. A null text is stored as empty,
// because a std::string can't be assigned from null.
void KeepError(const char* text) {
    std::lock_guard guard(messageLock);
    lastMessage = text != nullptr ? text : "";
}

// Given to libjack as its info handler, so that its notices don't mix with the program's own
// output.
void DropInfo(const char*) {}

// Looks the setters up in the handle itself, which finds libjack's functions and not the
// forwarders of the same names below. A setter that isn't found is skipped, and libjack then keeps
// its own handler.
void Route(void* handle) {
    using SetFunction = void (*)(void (*)(const char*));
    if (auto set = reinterpret_cast<SetFunction>(dlsym(handle, "jack_set_error_function")))
        set(KeepError);
    if (auto set = reinterpret_cast<SetFunction>(dlsym(handle, "jack_set_info_function")))
        set(DropInfo);
}

// Defined after the lock and the message, so it is destroyed before them and KeepError's data
// outlives it.
CSharedLibrary library("libjack.so.0", Route);

} // namespace

// Must succeed before any forwarder is used, as they all find their functions through this library
// object.
bool LoadJackLibrary(std::string& reason) {
    return library.Load(reason);
}

// Hands over the last error and clears it under one lock, so a message is given out once; a second
// call returns an empty string until libjack reports again.
std::string TakeJackLibraryMessage() {
    std::lock_guard guard(messageLock);
    return std::exchange(lastMessage, {});
}

// Written by hand because the function is variadic and C++ can't pass a "..." on. Arguments after
// status are dropped, so callers must not use options that need one, such as JackServerName.
jack_client_t* jack_client_open(const char* name, jack_options_t options, jack_status_t* status,
                                ...) {
    // Looked up once, at the first call, and the result is kept even when it is null, so the
    // library has to be loaded before that call. The pointer type keeps the "...", since calling a
    // variadic function through a plain type is undefined.
    static const auto real =
        reinterpret_cast<jack_client_t* (*)(const char*, jack_options_t, jack_status_t*, ...)>(
            library.Symbol("jack_client_open"));
    // Looks to the caller like an ordinary failed open: no client, and a status with only the
    // general failure bit, for which RunJackDevice says that it can't open the client.
    if (real == nullptr) {
        if (status != nullptr)
            *status = JackFailure;
        return nullptr;
    }
    return real(name, options, status);
}

// clang-format off
ORVANE_FORWARD(library, int, jack_client_close, (jack_client_t* c), (c))
ORVANE_FORWARD(library, int, jack_activate, (jack_client_t* c), (c))
ORVANE_FORWARD(library, int, jack_deactivate, (jack_client_t* c), (c))
ORVANE_FORWARD(library, char*, jack_get_client_name, (jack_client_t* c), (c))
ORVANE_FORWARD(library, int, jack_connect, (jack_client_t* c, const char* a, const char* b), (c, a, b))
ORVANE_FORWARD(library, int, jack_disconnect, (jack_client_t* c, const char* a, const char* b), (c, a, b))
ORVANE_FORWARD(library, void, jack_free, (void* p), (p))
ORVANE_FORWARD(library, const char**, jack_get_ports,
               (jack_client_t* c, const char* name, const char* type, unsigned long flags),
               (c, name, type, flags))
ORVANE_FORWARD(library, jack_port_t*, jack_port_register,
               (jack_client_t* c, const char* name, const char* type, unsigned long flags,
                unsigned long size),
               (c, name, type, flags, size))
ORVANE_FORWARD(library, jack_port_t*, jack_port_by_id, (jack_client_t* c, jack_port_id_t id), (c, id))
ORVANE_FORWARD(library, jack_port_t*, jack_port_by_name, (jack_client_t* c, const char* n), (c, n))
ORVANE_FORWARD(library, int, jack_port_is_mine, (const jack_client_t* c, const jack_port_t* p), (c, p))
ORVANE_FORWARD(library, const char*, jack_port_name, (const jack_port_t* p), (p))
ORVANE_FORWARD(library, void*, jack_port_get_buffer, (jack_port_t* p, jack_nframes_t n), (p, n))
ORVANE_FORWARD(library, void, jack_on_shutdown, (jack_client_t* c, JackShutdownCallback f, void* a), (c, f, a))
ORVANE_FORWARD(library, int, jack_set_process_callback, (jack_client_t* c, JackProcessCallback f, void* a), (c, f, a))
ORVANE_FORWARD(library, int, jack_set_xrun_callback, (jack_client_t* c, JackXRunCallback f, void* a), (c, f, a))
ORVANE_FORWARD(library, int, jack_set_port_connect_callback,
               (jack_client_t* c, JackPortConnectCallback f, void* a), (c, f, a))
ORVANE_FORWARD(library, void, jack_set_error_function, (void (*f)(const char*)), (f))
ORVANE_FORWARD(library, void, jack_set_info_function, (void (*f)(const char*)), (f))
ORVANE_FORWARD(library, void, jack_midi_clear_buffer, (void* b), (b))
ORVANE_FORWARD(library, uint32_t, jack_midi_get_event_count, (void* b), (b))
ORVANE_FORWARD(library, uint32_t, jack_midi_get_lost_event_count, (void* b), (b))
ORVANE_FORWARD(library, int, jack_midi_event_get, (jack_midi_event_t* e, void* b, uint32_t i), (e, b, i))
ORVANE_FORWARD(library, size_t, jack_midi_max_event_size, (void* b), (b))
ORVANE_FORWARD(library, jack_midi_data_t*, jack_midi_event_reserve,
               (void* b, jack_nframes_t t, size_t n), (b, t, n))
ORVANE_FORWARD(library, int, jack_midi_event_write,
               (void* b, jack_nframes_t t, const jack_midi_data_t* d, size_t n), (b, t, d, n))
ORVANE_FORWARD(library, jack_nframes_t, jack_last_frame_time, (const jack_client_t* c), (c))
ORVANE_FORWARD(library, jack_nframes_t, jack_get_sample_rate, (jack_client_t* c), (c))
ORVANE_FORWARD(library, int, jack_port_connected_to, (const jack_port_t* p, const char* n), (p, n))
// clang-format on
