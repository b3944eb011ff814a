-- Buffers, files and sinks at work on a small file of our own.
print("demo")
