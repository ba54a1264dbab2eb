// Keeps Mesa's GL, and the LLVM it brings along, out of the program's own process.
//
// The program paints its windows with cairo and its web views show pages drawn
// on the CPU, yet two libraries load GL into it anyway: GTK probes GLX when it
// opens the display, and WebKit opens an EGL display when the web context is
// made. On a machine with software GL that is Mesa's llvmpipe, whose LLVM alone
// runs to some 20 MiB of the program's memory (its start-up code and relocated
// data), used by nothing. The pages' web processes cannot start without an EGL
// display, so they keep theirs.
#pragma once

namespace quorvelle::linux_host {

// Tells GTK not to use GL and hides the EGL vendors from the program, unless the
// environment already chooses either. Call it first thing in main, before any
// thread starts: it changes the environment.
void keep_gl_out_of_program();

// Gives the environment back as it was, once GTK has opened its display and the
// web context exists, so that the web processes (and anything else the program
// starts) find GL as usual. Does nothing when keep_gl_out_of_program did not
// change anything.
void leave_gl_to_web_processes();

}  // namespace quorvelle::linux_host
