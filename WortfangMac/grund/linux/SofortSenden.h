#pragma once

// Every TCP connection this process opens sends its bytes at once (TCP_NODELAY), instead of holding
// a small last piece back until the server has acknowledged the bytes before it (Nagle's
// algorithm). Qt's HTTP client writes a request with a body in more than one piece (the head with
// the first 16 KiB, then the rest) and gives no access to its sockets; on a reused keep-alive
// connection the server delays its acknowledgement (about 40 ms on Linux, up to 200 ms elsewhere),
// and the rest of the request waited for it. The option is set inside `connect()`, which this
// program defines in front of the C library's: it holds for every connection from its first byte,
// whichever access manager, thread or library opens it.
namespace SofortSenden {

// Whether this process's `connect()` is the one that sets the option (false when another
// definition came first or the linker did not export it to the libraries).
bool wirksam();

} // namespace SofortSenden
