# A source that does not exist: the message between the start and end lines,
# no destination, and the failing status of the batch.
: > tavrel.lua
tavrel -e absent.lua
echo "status $?"
