#!/bin/sh
# A build step that waits until it is stopped; its process id goes to $1.
echo $$ > "$1"
exec sleep 600
