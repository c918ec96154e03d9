#!/usr/bin/env python3
"""A TCP proxy on the loopback that adds a fixed one-way delay to the data in both directions,
so that benchmarks can see a network with a round trip (about 2 x the delay) on one machine.

Usage: bench/delay-proxy.py --listen 127.0.0.1:PORT --target 127.0.0.1:PORT --delay-ms 1
                            [--pidfile FILE]

Each chunk read from one side is written to the other side at its arrival time plus the
delay. Chunks wait side by side (one timer each), not one sleep after another, so the delay
does not limit throughput; order within a direction is kept because the delay is the same for
every chunk and the writer of a direction takes them in arrival order. A half-close (end of
data) travels with the same delay. Only 127.0.0.0/8 addresses are accepted.

With port 0 the proxy picks a free port; it prints "listening on HOST:PORT" on standard output
once it accepts connections, in every case. It runs until SIGTERM or SIGINT.
"""
import argparse
import asyncio
import collections
import selectors
import sys

from loopback_server import loopback_address, serve

CHUNK = 256 * 1024
# Pause reading from a side when this much data waits to be written to the other side.
HIGH_WATER = 8 * 1024 * 1024

timer_lateness = 0.0  # seconds, see Direction.write_side



class Direction:
    """Carries data from one stream to another, each chunk delayed by `delay` seconds after
    its arrival."""

    def __init__(self, reader, writer, delay):
        self.reader = reader
        self.writer = writer
        self.delay = delay
        self.queue = collections.deque()  # (due time, bytes or None for end of data)
        self.queued_bytes = 0
        self.ready = asyncio.Event()  # something in the queue
        self.room = asyncio.Event()  # queued_bytes below HIGH_WATER
        self.room.set()

    async def read_side(self):
        loop = asyncio.get_running_loop()
        try:
            while True:
                await self.room.wait()
                data = await self.reader.read(CHUNK)
                due = loop.time() + self.delay
                self.queue.append((due, data or None))
                self.ready.set()
                if not data:
                    return
                self.queued_bytes += len(data)
                if self.queued_bytes >= HIGH_WATER:
                    self.room.clear()
        except (ConnectionError, OSError):
            self.queue.append((loop.time(), None))
            self.ready.set()

    async def write_side(self):
        loop = asyncio.get_running_loop()
        while True:
            while not self.queue:
                self.ready.clear()
                await self.ready.wait()
            due, data = self.queue[0]
            wait = due - loop.time()
            if wait > 0:
                global timer_lateness
                await asyncio.sleep(max(wait - timer_lateness, 0))
                # Timers fire late by a fairly steady amount (about 0.1-0.2 ms here); keep a
                # running estimate of it and start the next timers that much earlier.
                late = loop.time() - due
                timer_lateness = min(max(timer_lateness + late / 8, 0), 0.001)
            # Everything already due goes out in one write.
            now = loop.time()
            parts = []
            end = False
            while self.queue and self.queue[0][0] <= now:
                _, data = self.queue.popleft()
                if data is None:
                    end = True
                    break
                parts.append(data)
            if parts:
                payload = b"".join(parts)
                self.writer.write(payload)
                await self.writer.drain()
                self.queued_bytes -= len(payload)
                if self.queued_bytes < HIGH_WATER:
                    self.room.set()
            if end:
                if self.writer.can_write_eof():
                    self.writer.write_eof()
                return


async def close(writer):
    writer.close()
    try:
        await asyncio.wait_for(writer.wait_closed(), 5)
    except (ConnectionError, OSError, asyncio.TimeoutError):
        pass


async def handle(client_reader, client_writer, target, delay):
    try:
        server_reader, server_writer = await asyncio.wait_for(
            asyncio.open_connection(*target), 10)
    except (OSError, asyncio.TimeoutError) as error:
        print(f"delay-proxy: cannot reach {target[0]}:{target[1]}: {error}", file=sys.stderr)
        await close(client_writer)
        return
    directions = [Direction(client_reader, server_writer, delay),
                  Direction(server_reader, client_writer, delay)]
    tasks = [asyncio.create_task(coro)
             for d in directions for coro in (d.read_side(), d.write_side())]
    try:
        # Ends when both directions have delivered their end of data, or either side failed.
        await asyncio.wait(tasks, return_when=asyncio.FIRST_EXCEPTION)
    except asyncio.CancelledError:
        pass  # the proxy is stopping
    for task in tasks:
        task.cancel()
    await asyncio.gather(*tasks, return_exceptions=True)
    await close(server_writer)
    await close(client_writer)


async def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--listen", type=loopback_address, required=True, help="HOST:PORT")
    parser.add_argument("--target", type=loopback_address, required=True, help="HOST:PORT")
    parser.add_argument("--delay-ms", type=float, default=1.0, help="one-way delay (ms)")
    parser.add_argument("--pidfile", help="write the process id to this file")
    args = parser.parse_args()
    delay = max(args.delay_ms, 0.0) / 1000.0

    await serve(lambda r, w: handle(r, w, args.target, delay), args.listen, args.pidfile)


if __name__ == "__main__":
    # select() takes its timeout in microseconds, epoll in milliseconds (rounded up): with
    # epoll every delay below a millisecond would end up a whole millisecond long. A proxy in
    # a benchmark has few connections, far below select's limit of 1024 descriptors.
    with asyncio.Runner(loop_factory=lambda: asyncio.SelectorEventLoop(
            selectors.SelectSelector())) as runner:
        runner.run(main())
