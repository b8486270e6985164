// The backend tests' fixtures (database stack, temporary directories, direct row reads), built
// into this binary from their own folder.
#include "../backend/backend_world.cpp"
