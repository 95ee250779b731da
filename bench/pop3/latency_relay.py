#!/usr/bin/env python3
"""A relay on loopback that adds network latency: every byte is forwarded to
the server (and back) only after a fixed delay, in the order it came, so a
client sees the round trip of a distant server. The kernel here has no netem.

    latency_relay.py LISTEN_PORT SERVER_HOST SERVER_PORT ROUND_TRIP_MS

Listens on 127.0.0.1:LISTEN_PORT (0: any free port); prints the port it
listens on as its first line, then serves until killed. Each direction is
delayed by half the round trip. Bytes are timestamped when they arrive and
sent once their time has come, so the delay does not add up per piece and
the throughput is not limited by it.
"""
import asyncio
import collections
import sys
import time


async def pump(reader, writer, delay):
    """Copies reader to writer, each piece `delay` seconds after it came."""
    queue = collections.deque()
    arrived = asyncio.Event()
    ended = False

    async def receive():
        nonlocal ended
        try:
            while True:
                data = await reader.read(65536)
                if not data:
                    break
                queue.append((time.monotonic() + delay, data))
                arrived.set()
        except (ConnectionError, OSError):
            pass
        ended = True
        arrived.set()

    receiver = asyncio.ensure_future(receive())
    try:
        while True:
            if not queue:
                if ended:
                    break
                arrived.clear()
                await arrived.wait()
                continue
            due, data = queue[0]
            wait = due - time.monotonic()
            if wait > 0:
                await asyncio.sleep(wait)
            queue.popleft()
            writer.write(data)
            await writer.drain()
    except (ConnectionError, OSError):
        receiver.cancel()
    finally:
        try:
            if writer.can_write_eof():
                writer.write_eof()
        except (ConnectionError, OSError):
            pass


async def serve(listen_port, host, port, delay):
    async def handle(client_reader, client_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection(host, port)
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(pump(client_reader, server_writer, delay),
                             pump(server_reader, client_writer, delay))
        client_writer.close()
        server_writer.close()

    server = await asyncio.start_server(handle, "127.0.0.1", listen_port)
    print(server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    listen_port, host, port, rtt_ms = sys.argv[1:5]
    asyncio.run(serve(int(listen_port), host, int(port), int(rtt_ms) / 2000.0))


if __name__ == "__main__":
    main()
