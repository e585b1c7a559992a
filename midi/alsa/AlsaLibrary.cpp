// Every libasound function the backend uses, forwarded to the library opened at run time.

#include "midi/alsa/AlsaLibrary.h"

#include "midi/SharedLibrary.h"

// The forwarders stay inside the program: libasound never binds its own calls to them.
#pragma GCC visibility push(hidden)
#include <alsa/asoundlib.h>
#pragma GCC visibility pop

namespace {
// One object serves all the forwarders below: whichever is called first, or LoadAlsaLibrary, opens
// the library, and the rest share its handle. Each forwarder looks its function up on its first
// call and keeps the pointer in a static, null included, so a missing name is not looked up again.
// The soname carries its version because the plain libasound.so usually comes only with the
// development files.
CSharedLibrary library("libasound.so.2");
} // namespace

// To be called before the forwarders, as they can't say why they failed: with the library missing,
// one that returns int gives 0, which ALSA mostly uses for success, and one that returns a pointer
// gives nullptr. reason is written only on failure.
bool LoadAlsaLibrary(std::string& reason) {
    // True means that the library is open, not that it has every function named below. Those are
    // found one by one when first called, so a single missing name shows only as that forwarder's
    // zero result.
    return library.Load(reason);
}

// clang-format off
ORVANE_FORWARD(library, int, snd_lib_error_set_handler, (snd_lib_error_handler_t h), (h))
ORVANE_FORWARD(library, const char*, snd_strerror, (int e), (e))
ORVANE_FORWARD(library, int, snd_seq_open, (snd_seq_t** s, const char* n, int streams, int mode), (s, n, streams, mode))
ORVANE_FORWARD(library, int, snd_seq_close, (snd_seq_t* s), (s))
ORVANE_FORWARD(library, int, snd_seq_client_id, (snd_seq_t* s), (s))
ORVANE_FORWARD(library, int, snd_seq_set_client_name, (snd_seq_t* s, const char* n), (s, n))
ORVANE_FORWARD(library, int, snd_seq_create_simple_port,
               (snd_seq_t* s, const char* n, unsigned int caps, unsigned int type), (s, n, caps, type))
ORVANE_FORWARD(library, int, snd_seq_connect_from, (snd_seq_t* s, int m, int c, int p), (s, m, c, p))
ORVANE_FORWARD(library, int, snd_seq_connect_to, (snd_seq_t* s, int m, int c, int p), (s, m, c, p))
ORVANE_FORWARD(library, int, snd_seq_disconnect_from, (snd_seq_t* s, int m, int c, int p), (s, m, c, p))
ORVANE_FORWARD(library, int, snd_seq_disconnect_to, (snd_seq_t* s, int m, int c, int p), (s, m, c, p))
ORVANE_FORWARD(library, int, snd_seq_event_input, (snd_seq_t* s, snd_seq_event_t** e), (s, e))
ORVANE_FORWARD(library, int, snd_seq_event_output_direct, (snd_seq_t* s, snd_seq_event_t* e), (s, e))
ORVANE_FORWARD(library, int, snd_seq_poll_descriptors,
               (snd_seq_t* s, struct pollfd* p, unsigned int n, short e), (s, p, n, e))
ORVANE_FORWARD(library, int, snd_seq_poll_descriptors_count, (snd_seq_t* s, short e), (s, e))
ORVANE_FORWARD(library, int, snd_seq_client_info_malloc, (snd_seq_client_info_t** i), (i))
ORVANE_FORWARD(library, void, snd_seq_client_info_free, (snd_seq_client_info_t* i), (i))
ORVANE_FORWARD(library, int, snd_seq_client_info_get_client, (const snd_seq_client_info_t* i), (i))
ORVANE_FORWARD(library, const char*, snd_seq_client_info_get_name, (snd_seq_client_info_t* i), (i))
ORVANE_FORWARD(library, void, snd_seq_client_info_set_client, (snd_seq_client_info_t* i, int c), (i, c))
ORVANE_FORWARD(library, int, snd_seq_query_next_client, (snd_seq_t* s, snd_seq_client_info_t* i), (s, i))
ORVANE_FORWARD(library, int, snd_seq_port_info_malloc, (snd_seq_port_info_t** i), (i))
ORVANE_FORWARD(library, void, snd_seq_port_info_free, (snd_seq_port_info_t* i), (i))
ORVANE_FORWARD(library, unsigned int, snd_seq_port_info_get_capability, (const snd_seq_port_info_t* i), (i))
ORVANE_FORWARD(library, const char*, snd_seq_port_info_get_name, (const snd_seq_port_info_t* i), (i))
ORVANE_FORWARD(library, int, snd_seq_port_info_get_port, (const snd_seq_port_info_t* i), (i))
ORVANE_FORWARD(library, void, snd_seq_port_info_set_client, (snd_seq_port_info_t* i, int c), (i, c))
ORVANE_FORWARD(library, void, snd_seq_port_info_set_port, (snd_seq_port_info_t* i, int p), (i, p))
ORVANE_FORWARD(library, int, snd_seq_query_next_port, (snd_seq_t* s, snd_seq_port_info_t* i), (s, i))
// clang-format on
