#pragma once

// Ends the event loop of the program on SIGTERM, SIGINT and SIGHUP, so that a
// terminated engine still releases its files and deletes the profile it made.
// Call once, from the main thread, after the application object exists.
void QuitOnTerminationSignals();
