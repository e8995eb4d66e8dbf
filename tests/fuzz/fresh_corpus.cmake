# Empties the fuzz test's corpus in the build tree, DIR, so that every run
# starts from the committed seeds alone.
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
