// Removing the database engine's registration when this installation was its last user.
#pragma once

// RemoveDatabaseEngine - lowers the engine's "UseCount", or, at 1, removes its registration after
// making sure its local server is not running (a prompt with Abort, Retry and Ignore while its
// window exists). Returns 1 when the user chose Abort, so that the uninstall ends; 0 otherwise.
int RemoveDatabaseEngine();
