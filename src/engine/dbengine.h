// The database engine sub-system.
#pragma once

// RemoveDatabaseEngine - removes the database engine's registration when this was its last user.
// 1 when the user chose Abort at the server prompt.
int RemoveDatabaseEngine();
