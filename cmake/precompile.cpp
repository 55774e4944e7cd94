// The one file of each precompiled-header target: the headers are made
// alongside it (cmake/precompile.cmake).
