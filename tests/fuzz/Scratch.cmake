# cmake -DDIR=folder -P Scratch.cmake: the folder, empty.
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
