// A leak of our own reached through a library's callback: libdbus calls a
// message's data-slot free function from dbus_message_unref, and that
// function loses 77 bytes. A program that carries no libdbus suppression must
// report it (the test sanitizer_callback_leak reads the report).
#include <dbus/dbus.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Held here a moment, so that the compiler cannot leave the allocation out;
// then dropped, and nothing refers to the block any more.
void* volatile held;

void freeSlotData(void* data) {
  held = std::malloc(77);
  std::memset(held, 0x5A, 77);
  held = nullptr;
  std::free(data);
}

}  // namespace

int main() {
  dbus_int32_t slot = -1;
  if (!dbus_message_allocate_data_slot(&slot)) {
    std::fputs("no data slot\n", stderr);
    return 2;
  }
  DBusMessage* msg = dbus_message_new_signal("/probe", "probe.Leak", "Callback");
  if (!msg || !dbus_message_set_data(msg, slot, std::malloc(8), freeSlotData)) {
    std::fputs("no message\n", stderr);
    return 2;
  }
  dbus_message_unref(msg);
  dbus_message_free_data_slot(&slot);
  return 0;
}
